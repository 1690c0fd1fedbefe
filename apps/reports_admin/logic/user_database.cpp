// The user database: its file format, password hashes and changes.
#include "apps/reports_admin/logic/user_database.h"

#include <crypt.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"

namespace userdb {
namespace {

constexpr std::string_view kMark = "OSTREVO-USUARIOS\t1";

std::string JoinGroups(const std::vector<std::string>& groups) {
  std::string s;
  for (const auto& g : groups) {
    if (!s.empty()) s += ',';
    s += g;
  }
  return s;
}

bool Contains(const std::vector<std::string>& list, std::string_view item) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& s) { return win1252::EqualsNoCase(s, item); });
}

bool EraseNoCase(std::vector<std::string>& list, std::string_view item) {
  auto it = std::remove_if(list.begin(), list.end(),
                           [&](const std::string& s) { return win1252::EqualsNoCase(s, item); });
  bool erased = it != list.end();
  list.erase(it, list.end());
  return erased;
}

std::string MakeSalt() {
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  // A null random-bytes argument lets the library draw them from the system.
  for (const char* prefix : {"$y$", "$6$"})
    if (crypt_gensalt_rn(prefix, 0, nullptr, 0, salt, sizeof salt) && salt[0] == '$') return salt;
  return {};
}

}  // namespace

std::string HashPassword(std::string_view password) {
  const std::string salt = MakeSalt();
  if (salt.empty()) return {};
  auto data = std::make_unique<crypt_data>();
  std::memset(data.get(), 0, sizeof(crypt_data));
  const std::string pw(password);
  const char* h = crypt_rn(pw.c_str(), salt.c_str(), data.get(), sizeof(crypt_data));
  if (!h || h[0] == '*') return {};
  return h;
}

bool VerifyPassword(std::string_view password, std::string_view hash) {
  if (hash.empty() || hash[0] != '$') return false;
  auto data = std::make_unique<crypt_data>();
  std::memset(data.get(), 0, sizeof(crypt_data));
  const std::string pw(password), stored(hash);
  const char* h = crypt_rn(pw.c_str(), stored.c_str(), data.get(), sizeof(crypt_data));
  if (!h || h[0] == '*') return false;
  const size_t n = std::strlen(h);
  if (n != stored.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(h[i] ^ stored[i]);
  return diff == 0;
}

bool StorableName(std::string_view text) {
  if (tools::TrimBlanks(text).empty()) return false;
  return text.find_first_of("\t\r\n,") == std::string_view::npos;
}

namespace {
bool StorableText(std::string_view text) { return text.find_first_of("\t\r\n") == std::string_view::npos; }
}  // namespace

bool UserDatabase::Open(const std::string& path) {
  path_ = path;
  return Reload();
}

bool UserDatabase::Reload() { return Load(path_); }

bool UserDatabase::Load(const std::string& file, const osfile::FileLock* lock) {
  rights_.clear();
  grants_.clear();
  users_.clear();
  unknown_.clear();
  std::string text;
  switch (lock ? lock->Read(text) : osfile::ReadAll(file, text)) {
    case osfile::ReadStatus::Missing:
      open_ = !path_.empty();
      return open_;
    case osfile::ReadStatus::Unreadable:
      open_ = false;
      return false;
    case osfile::ReadStatus::Ok:
      break;
  }
  open_ = text.empty() || Parse(text);
  return open_;
}

bool UserDatabase::Parse(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t p = text.find('\n', start);
    std::string l = text.substr(start, p == std::string::npos ? std::string::npos : p - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  if (lines.empty() || lines[0] != kMark) return false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.empty()) continue;
    auto f = tools::Split(l, '\t');
    if (f[0] == "R" && f.size() == 3) {
      rights_.push_back({f[1], f[2]});
    } else if (f[0] == "G" && f.size() == 3) {
      grants_.push_back({f[1], f[2]});
    } else if (f[0] == "U" && f.size() == 5) {
      User u{f[1], f[2], f[3], {}, {}};
      if (!f[4].empty()) u.groups = tools::Split(f[4], ',');
      users_.push_back(std::move(u));
    } else if (f[0] == "P" && f.size() == 3) {
      if (User* u = FindUserMut(f[1])) u->rights.push_back(f[2]);
    } else {
      unknown_.push_back(l);
    }
  }
  return true;
}

std::string UserDatabase::Format() const {
  std::string s(kMark);
  s += "\r\n";
  for (const auto& r : rights_) s += "R\t" + r.key + "\t" + r.description + "\r\n";
  for (const auto& g : grants_) s += "G\t" + g.group + "\t" + g.key + "\r\n";
  for (const auto& u : users_) {
    s += "U\t" + u.login + "\t" + u.fullName + "\t" + u.hash + "\t" + JoinGroups(u.groups) + "\r\n";
    for (const auto& k : u.rights) s += "P\t" + u.login + "\t" + k + "\r\n";
  }
  for (const auto& l : unknown_) s += l + "\r\n";
  return s;
}

template <class Change>
bool UserDatabase::Modify(Change change) {
  if (path_.empty()) return false;
  osfile::FileLock lock(path_);
  // Another program holds it (stopped), or its lock file cannot be opened:
  // nothing changed.
  if (!lock.locked()) return false;
  // The file locked is read and written, not the path again.
  if (!Load(path_, &lock)) return false;
  if (!change()) {
    Reload();  // a refused change may have been half applied in memory
    return false;
  }
  // Hashes are no secret in the clear, but nobody else needs to read them:
  // a new file is its owner's alone from the start.
  if (!lock.Save(Format(), 0600)) {
    Reload();
    return false;
  }
  return true;
}

const User* UserDatabase::FindUser(std::string_view login) const {
  for (const auto& u : users_)
    if (win1252::EqualsNoCase(u.login, login)) return &u;
  return nullptr;
}

User* UserDatabase::FindUserMut(std::string_view login) { return const_cast<User*>(FindUser(login)); }

bool UserDatabase::RightDefined(std::string_view key) const {
  return std::any_of(rights_.begin(), rights_.end(),
                     [&](const Right& r) { return win1252::EqualsNoCase(r.key, key); });
}

std::vector<std::string> UserDatabase::Groups() const {
  std::vector<std::string> out{std::string(kAdminGroup)};
  auto add = [&](const std::string& g) {
    if (!g.empty() && !Contains(out, g)) out.push_back(g);
  };
  for (const auto& g : grants_) add(g.group);
  for (const auto& u : users_)
    for (const auto& g : u.groups) add(g);
  return out;
}

std::vector<std::string> UserDatabase::GroupRights(std::string_view group) const {
  std::vector<std::string> out;
  for (const auto& g : grants_)
    if (win1252::EqualsNoCase(g.group, group)) out.push_back(g.key);
  return out;
}

bool UserDatabase::HasRight(std::string_view login, std::string_view key) const {
  const User* u = FindUser(login);
  if (!u || !RightDefined(key)) return false;
  if (Contains(u->rights, key)) return true;
  for (const auto& g : grants_)
    if (win1252::EqualsNoCase(g.key, key) && Contains(u->groups, g.group)) return true;
  return false;
}

bool UserDatabase::CheckPassword(std::string_view login, std::string_view password) const {
  const User* u = FindUser(login);
  return u && VerifyPassword(password, u->hash);
}

size_t UserDatabase::AdministratorCount() const {
  size_t n = 0;
  for (const auto& u : users_)
    if (HasRight(u.login, "admsistema")) ++n;
  return n;
}

bool UserDatabase::DefineRight(std::string_view key, std::string_view description) {
  if (!StorableName(key) || !StorableText(description)) return false;
  return Modify([&] {
    if (RightDefined(key)) return false;
    rights_.push_back({std::string(key), std::string(description)});
    return true;
  });
}

bool UserDatabase::GrantGroupRight(std::string_view group, std::string_view key) {
  if (!StorableName(group)) return false;
  return Modify([&] {
    if (!RightDefined(key) || Contains(GroupRights(group), key)) return false;
    grants_.push_back({std::string(group), std::string(key)});
    return true;
  });
}

bool UserDatabase::RevokeGroupRight(std::string_view group, std::string_view key) {
  return Modify([&] {
    const size_t admins = AdministratorCount();
    auto it = std::remove_if(grants_.begin(), grants_.end(), [&](const Grant& g) {
      return win1252::EqualsNoCase(g.group, group) && win1252::EqualsNoCase(g.key, key);
    });
    if (it == grants_.end()) return false;
    grants_.erase(it, grants_.end());
    if (admins > 0 && AdministratorCount() == 0) return false;
    return true;
  });
}

bool UserDatabase::GrantUserRight(std::string_view login, std::string_view key) {
  return Modify([&] {
    User* u = FindUserMut(login);
    if (!u || !RightDefined(key) || Contains(u->rights, key)) return false;
    u->rights.emplace_back(key);
    return true;
  });
}

bool UserDatabase::RevokeUserRight(std::string_view login, std::string_view key) {
  return Modify([&] {
    const size_t admins = AdministratorCount();
    User* u = FindUserMut(login);
    if (!u || !EraseNoCase(u->rights, key)) return false;
    return !(admins > 0 && AdministratorCount() == 0);
  });
}

bool UserDatabase::AddUser(std::string_view login, std::string_view fullName, std::string_view password,
                           const std::vector<std::string>& groups) {
  if (!StorableName(login) || !StorableText(fullName) || password.empty()) return false;
  for (const auto& g : groups)
    if (!StorableName(g)) return false;
  const std::string hash = HashPassword(password);
  if (hash.empty()) return false;
  return Modify([&] {
    if (FindUser(login)) return false;
    users_.push_back({tools::TrimBlanks(login), std::string(fullName), hash, groups, {}});
    return true;
  });
}

bool UserDatabase::SetPassword(std::string_view login, std::string_view password) {
  if (password.empty()) return false;
  const std::string hash = HashPassword(password);
  if (hash.empty()) return false;
  return Modify([&] {
    User* u = FindUserMut(login);
    if (!u) return false;
    u->hash = hash;
    return true;
  });
}

bool UserDatabase::SetFullName(std::string_view login, std::string_view fullName) {
  if (!StorableText(fullName)) return false;
  return Modify([&] {
    User* u = FindUserMut(login);
    if (!u) return false;
    u->fullName = fullName;
    return true;
  });
}

bool UserDatabase::SetGroups(std::string_view login, const std::vector<std::string>& groups) {
  for (const auto& g : groups)
    if (!StorableName(g)) return false;
  return Modify([&] {
    const size_t admins = AdministratorCount();
    User* u = FindUserMut(login);
    if (!u) return false;
    u->groups = groups;
    return !(admins > 0 && AdministratorCount() == 0);
  });
}

bool UserDatabase::RemoveUser(std::string_view login) {
  return Modify([&] {
    const size_t admins = AdministratorCount();
    auto it = std::remove_if(users_.begin(), users_.end(),
                             [&](const User& u) { return win1252::EqualsNoCase(u.login, login); });
    if (it == users_.end()) return false;
    users_.erase(it, users_.end());
    return !(admins > 0 && AdministratorCount() == 0);
  });
}

}  // namespace userdb
