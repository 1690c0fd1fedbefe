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

// Parse compares the whole first line with this text, TAB and number included. A file that differs
// gives NotUserList, and Modify then returns before it writes.
constexpr std::string_view kMark = "OSTREVO-USUARIOS\t1";

// Commas inside a name are not escaped, so a group "a,b" would read back as two groups;
// StorableName refuses commas for that reason.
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

// Takes out every entry equal but for case, so a right listed twice goes in one call. False means
// that nothing matched and the list is as it was.
bool EraseNoCase(std::vector<std::string>& list, std::string_view item) {
  auto it = std::remove_if(list.begin(), list.end(),
                           [&](const std::string& s) { return win1252::EqualsNoCase(s, item); });
  bool erased = it != list.end();
  list.erase(it, list.end());
  return erased;
}

// Tries yescrypt first, then SHA-512. The count of 0 asks for the library's default cost, and the
// test for "$" refuses a failure text, which starts with "*". Empty when neither method gives a
// salt.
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
  // crypt_data is large, so it lives on the heap rather than the stack; crypt_rn expects it zeroed
  // before its first use.
  auto data = std::make_unique<crypt_data>();
  std::memset(data.get(), 0, sizeof(crypt_data));
  const std::string pw(password);
  const char* h = crypt_rn(pw.c_str(), salt.c_str(), data.get(), sizeof(crypt_data));
  // Failure can come as null or as a text starting with "*". Neither may be stored as a hash, so
  // both become the empty string that MakeHash reports as NoHash.
  if (!h || h[0] == '*') return {};
  return h;
}

// The stored hash is passed as the setting: crypt_rn takes the method, cost and salt from its
// front and hashes the password the same way, so equal output means an equal password. A stored
// text that does not start with "$" matches no password.
bool VerifyPassword(std::string_view password, std::string_view hash) {
  if (hash.empty() || hash[0] != '$') return false;
  auto data = std::make_unique<crypt_data>();
  std::memset(data.get(), 0, sizeof(crypt_data));
  const std::string pw(password), stored(hash);
  const char* h = crypt_rn(pw.c_str(), stored.c_str(), data.get(), sizeof(crypt_data));
  if (!h || h[0] == '*') return false;
  const size_t n = std::strlen(h);
  if (n != stored.size()) return false;
  // Differences are gathered over the full length instead of stopping at the first, so the time
  // taken does not tell how many leading characters agree.
  unsigned char diff = 0;
  for (size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(h[i] ^ stored[i]);
  return diff == 0;
}

// The control test runs on the code point, not the byte: byte 0x80 is the euro sign, U+20AC, and
// passes, while the unassigned byte 0x81 falls between 0x7F and 0x9F and is refused.
bool StorableName(std::string_view text) {
  auto blank = [](unsigned char c) { return c == ' ' || c == 0xA0; };
  if (text.empty() || blank(text.front()) || blank(text.back())) return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    const char32_t cp = win1252::ToCodePoint(static_cast<unsigned char>(c));
    return c == ',' || cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
  });
}

namespace {
// TAB separates fields and CR LF ends a record, so any of them inside a text would break the line
// apart on the next load. Empty text and commas are allowed here, unlike in StorableName.
bool StorableText(std::string_view text) { return text.find_first_of("\t\r\n") == std::string_view::npos; }

// The bytes a text box's trim takes away: the code page's white space.
bool FormBlank(unsigned char c) { return c == ' ' || c == 0xA0 || (c >= '\t' && c <= '\r'); }
}  // namespace

// Narrows the range from both ends; for text that is all blanks the two ends meet and the result
// is empty.
std::string FormText(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && FormBlank(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && FormBlank(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

std::string GroupsText(const std::vector<std::string>& groups) {
  std::string s;
  for (const auto& g : groups) s += (s.empty() ? "" : ", ") + g;
  return s;
}

// Undoes GroupsText: "admin, ventas" gives "admin" and "ventas", and " admin, ,ventas" gives the
// same two, as the blank part is dropped.
std::vector<std::string> FormGroups(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& part : tools::Split(text, ','))
    if (std::string g = FormText(part); !g.empty()) out.push_back(std::move(g));
  return out;
}

Result UserDatabase::Open(const std::string& path) {
  path_ = path;
  return Reload();
}

Result UserDatabase::Reload() { return Load(); }

// The lists are emptied before the read, so after a failure the object holds no users and no
// rights instead of stale ones. path_ is kept, which lets Reload try again later.
Result UserDatabase::Load(const osfile::FileLock* lock) {
  rights_.clear();
  grants_.clear();
  users_.clear();
  unknown_.clear();
  open_ = false;
  // No file named: nothing can be read, and nothing would be written.
  if (path_.empty()) return Result::Unreadable;
  std::string text;
  switch (lock ? lock->Read(text) : osfile::ReadAll(path_, text)) {
    case osfile::ReadStatus::Missing:
      // A missing file counts as open and empty, so that the first change can create it.
      open_ = true;
      return Result::Ok;
    case osfile::ReadStatus::Unreadable:
      return Result::Unreadable;
    case osfile::ReadStatus::Ok:
      break;
  }
  // An empty file is taken like a missing one. Parse fails only on the first line, before it
  // stores any record, so NotUserList also leaves the lists empty.
  open_ = text.empty() || Parse(text);
  return open_ ? Result::Ok : Result::NotUserList;
}

// Cuts the text into lines, accepting LF as well as CR LF and a last line without an ending, then
// sorts the records by their first field.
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
    // Both the letter and the number of fields must fit. A known letter with more or fewer fields
    // falls through to unknown_ and is written back as it stood.
    if (f[0] == "R" && f.size() == 3) {
      rights_.push_back({f[1], f[2]});
    } else if (f[0] == "G" && f.size() == 3) {
      grants_.push_back({f[1], f[2]});
    } else if (f[0] == "U" && f.size() == 5) {
      User u{f[1], f[2], f[3], {}, {}};
      if (!f[4].empty()) u.groups = tools::Split(f[4], ',');
      users_.push_back(std::move(u));
    } else if (f[0] == "P" && f.size() == 3) {
      // The user must have been read already, which is why Format writes the P lines of a user
      // right after the U line.
      if (User* u = FindUserMut(f[1])) u->rights.push_back(f[2]);
    } else {
      unknown_.push_back(l);
    }
  }
  return true;
}

// Writes in the order rights, grants, users, unknown records, whatever order the file had. Fields
// go out unescaped, so everything put in the lists must have passed the storable checks or come
// from Parse.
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

// Every change runs through here, on lists just reloaded. The reload ends the life of any User
// pointer taken earlier, so a change has to look its user up inside the callback. It may alter the
// lists before it refuses, since a result other than Ok brings the file's state back.
template <class Change>
Result UserDatabase::Modify(Change change) {
  if (path_.empty()) return Result::Unreadable;
  osfile::FileLock lock(path_);
  // Another program holds it (stopped), or its lock file cannot be opened:
  // nothing changed.
  if (!lock.locked()) return lock.busy() ? Result::Busy : Result::NotWritable;
  // The file locked is read and written, not the path again.
  if (const Result loaded = Load(&lock); loaded != Result::Ok) return loaded;
  if (const Result changed = change(); changed != Result::Ok) {
    Load(&lock);  // a refused change may have been half applied in memory
    return changed;
  }
  // Hashes are no secret in the clear, but nobody else needs to read them:
  // a new file is its owner's alone from the start.
  if (!lock.Save(Format(), 0600)) {
    Load(&lock);
    return Result::NotWritable;
  }
  return Result::Ok;
}

// The first match wins. The pointer goes into users_, so it holds only until the next load or
// change; null when the login is unknown.
const User* UserDatabase::FindUser(std::string_view login) const {
  for (const auto& u : users_)
    if (win1252::EqualsNoCase(u.login, login)) return &u;
  return nullptr;
}

// Casting const away is sound here because this method is itself not const, so the users it points
// to can be modified.
User* UserDatabase::FindUserMut(std::string_view login) { return const_cast<User*>(FindUser(login)); }

bool UserDatabase::RightDefined(std::string_view key) const {
  return std::any_of(rights_.begin(), rights_.end(),
                     [&](const Right& r) { return win1252::EqualsNoCase(r.key, key); });
}

// "admin" is listed even when no user or grant names it. Spellings that differ in case count as
// one group and the first seen stays: a stored "Admin" does not appear beside "admin".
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

// A right with no R record is held by nobody, even where grants name it. Otherwise the user's own
// rights are looked at first, then each grant of the key whose group the user is in: a grant of
// the key to "ventas" is enough for a member of "Ventas".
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

// Counts rights from groups as well as the user's own. While "admsistema" is not defined the count
// is 0, and the LastAdministrator checks, which need a count above 0 beforehand, do not stop
// anything.
size_t UserDatabase::AdministratorCount() const {
  size_t n = 0;
  for (const auto& u : users_)
    if (HasRight(u.login, "admsistema")) ++n;
  return n;
}

namespace {
// The hash of a password to store, or why there is none.
Result MakeHash(std::string_view password, std::string& hash) {
  if (password.empty()) return Result::NoPassword;
  hash = HashPassword(password);
  return hash.empty() ? Result::NoHash : Result::Ok;
}

bool StorableNames(const std::vector<std::string>& names) {
  return std::all_of(names.begin(), names.end(), [](const std::string& n) { return StorableName(n); });
}
}  // namespace

// The texts are checked before Modify because that needs no file; whether the right exists is
// asked inside, against the list as reloaded under the lock.
Result UserDatabase::DefineRight(std::string_view key, std::string_view description) {
  if (!StorableName(key) || !StorableText(description)) return Result::NotStorable;
  return Modify([&] {
    if (RightDefined(key)) return Result::Exists;
    rights_.push_back({std::string(key), std::string(description)});
    return Result::Ok;
  });
}

Result UserDatabase::GrantGroupRight(std::string_view group, std::string_view key) {
  return Modify([&] {
    // A group the list already names, as it names it, stays grantable.
    const auto groups = Groups();
    // This search is exact, case included, unlike the other name comparisons: a stored " ventas"
    // can be granted rights under just that spelling, while " Ventas" is refused as a new name
    // with a blank in front.
    if (!StorableName(group) && std::find(groups.begin(), groups.end(), group) == groups.end())
      return Result::NotStorable;
    if (!RightDefined(key)) return Result::NoSuchRight;
    if (Contains(GroupRights(group), key)) return Result::Exists;
    grants_.push_back({std::string(group), std::string(key)});
    return Result::Ok;
  });
}

Result UserDatabase::RevokeGroupRight(std::string_view group, std::string_view key) {
  return Modify([&] {
    // Counted before the change, so that a list which had no administrator to begin with can still
    // be edited; only the step from some to none is refused.
    const size_t admins = AdministratorCount();
    auto it = std::remove_if(grants_.begin(), grants_.end(), [&](const Grant& g) {
      return win1252::EqualsNoCase(g.group, group) && win1252::EqualsNoCase(g.key, key);
    });
    if (it == grants_.end()) return Result::NotGranted;
    grants_.erase(it, grants_.end());
    // The grant is already gone from memory here, which is what makes the second count meaningful.
    // Modify reloads the list when this refuses.
    if (admins > 0 && AdministratorCount() == 0) return Result::LastAdministrator;
    return Result::Ok;
  });
}

Result UserDatabase::GrantUserRight(std::string_view login, std::string_view key) {
  return Modify([&] {
    User* u = FindUserMut(login);
    if (!u) return Result::NoSuchUser;
    if (!RightDefined(key)) return Result::NoSuchRight;
    // Looks at the user's own rights alone, so a right the user already has through a group can
    // still be granted personally.
    if (Contains(u->rights, key)) return Result::Exists;
    u->rights.emplace_back(key);
    return Result::Ok;
  });
}

Result UserDatabase::RevokeUserRight(std::string_view login, std::string_view key) {
  return Modify([&] {
    const size_t admins = AdministratorCount();
    User* u = FindUserMut(login);
    if (!u) return Result::NoSuchUser;
    // A right that comes from a group is not in this list and answers NotGranted; it has to be
    // taken from the group, or the user from the group.
    if (!EraseNoCase(u->rights, key)) return Result::NotGranted;
    if (admins > 0 && AdministratorCount() == 0) return Result::LastAdministrator;
    return Result::Ok;
  });
}

Result UserDatabase::AddUser(std::string_view login, std::string_view fullName, std::string_view password,
                             const std::vector<std::string>& groups) {
  if (!StorableName(login) || !StorableText(fullName) || !StorableNames(groups)) return Result::NotStorable;
  std::string hash;
  // The hash is slow by design, so it is made before Modify takes the lock and other programs do
  // not wait for it.
  if (const Result made = MakeHash(password, hash); made != Result::Ok) return made;
  return Modify([&] {
    if (FindUser(login)) return Result::Exists;
    users_.push_back({std::string(login), std::string(fullName), hash, groups, {}});
    return Result::Ok;
  });
}

Result UserDatabase::SetPassword(std::string_view login, std::string_view password) {
  std::string hash;
  if (const Result made = MakeHash(password, hash); made != Result::Ok) return made;
  return ChangeUserWhole(login, nullptr, nullptr, &hash);
}

Result UserDatabase::SetFullName(std::string_view login, std::string_view fullName) {
  return ChangeUserWhole(login, &fullName, nullptr, nullptr);
}

// The list given replaces the old one whole; an empty list leaves the user in no group.
Result UserDatabase::SetGroups(std::string_view login, const std::vector<std::string>& groups) {
  return ChangeUserWhole(login, nullptr, &groups, nullptr);
}

// Merges three states: what the form showed, what it holds now and what the file holds. Shown
// "admin, ventas" and held "admin, compras" give added "compras" and removed "ventas"; if another
// program added "caja" meanwhile, the user ends with admin, caja and compras.
Result UserDatabase::ChangeUser(const User& was, std::string_view fullName,
                                const std::vector<std::string>& groups, std::string_view password) {
  // What the form showed and what it holds, read alike: a stored blank the
  // form's trim takes away is no change of the operator's.
  const std::string shownName = FormText(was.fullName);
  const bool newName = FormText(fullName) != shownName;
  const std::vector<std::string> shown = FormGroups(GroupsText(was.groups));
  std::vector<std::string> held;
  for (const auto& g : groups) held.push_back(FormText(g));
  std::vector<std::string> added, removed;
  // An entry that trims to nothing is put among the added on purpose, so that StorableNames
  // refuses it below instead of it being passed over. The text as given is added, not the trimmed
  // one, so blanks around a new name are refused too.
  for (size_t i = 0; i < groups.size(); ++i)
    if (held[i].empty() || (!Contains(shown, held[i]) && !Contains(added, groups[i])))
      added.push_back(groups[i]);
  for (const auto& g : shown)
    if (!Contains(held, g) && !Contains(removed, g)) removed.push_back(g);
  // What the form left as it was is not checked: a stored name stays.
  if ((newName && !StorableText(fullName)) || !StorableNames(added)) return Result::NotStorable;
  // Stays empty when no password was typed, and the code under the lock reads that as leaving the
  // stored hash alone.
  std::string hash;
  if (!password.empty())
    if (const Result made = MakeHash(password, hash); made != Result::Ok) return made;
  // A stored group as the form shows it.
  auto shows = [](const std::string& stored, const std::string& name) {
    return win1252::EqualsNoCase(FormText(stored), name);
  };
  return Modify([&] {
    const size_t admins = AdministratorCount();
    User* u = FindUserMut(was.login);
    if (!u) return Result::NoSuchUser;
    // Both changed the same thing: neither is lost without a word.
    const std::string nowName = FormText(u->fullName);
    // Shown "Ana", typed "Ana R", now "Ana S" in the file: refused. If the file already says "Ana
    // R", both made the same change and it goes through.
    if (newName && nowName != shownName && nowName != FormText(fullName)) return Result::ChangedMeanwhile;
    // Hashes are salted, so even the same new password set elsewhere gives another text; any
    // difference from the hash the form started with counts as a change.
    if (!hash.empty() && u->hash != was.hash) return Result::ChangedMeanwhile;
    if (newName) u->fullName = fullName;
    // Compared as the form shows them, so a stored "ventas " with a blank behind goes when the
    // operator takes "ventas" away.
    for (const auto& g : removed)
      u->groups.erase(std::remove_if(u->groups.begin(), u->groups.end(),
                                     [&](const std::string& s) { return shows(s, g); }),
                      u->groups.end());
    // A group that another program added in the meantime is not added twice.
    for (const auto& g : added)
      if (!std::any_of(u->groups.begin(), u->groups.end(), [&](const std::string& s) { return shows(s, g); }))
        u->groups.push_back(g);
    if (!hash.empty()) u->hash = hash;
    // Against the list as it is now, with what others changed meanwhile.
    if (admins > 0 && AdministratorCount() == 0) return Result::LastAdministrator;
    return Result::Ok;
  });
}

// A null pointer leaves that part of the user as it is, while a pointer to an empty name or list
// sets it empty. The checks come before the lock, and the parts are set together in one Modify, so
// the file gets all of them or none.
Result UserDatabase::ChangeUserWhole(std::string_view login, const std::string_view* fullName,
                                     const std::vector<std::string>* groups, const std::string* hash) {
  if ((fullName && !StorableText(*fullName)) || (groups && !StorableNames(*groups)))
    return Result::NotStorable;
  return Modify([&] {
    const size_t admins = AdministratorCount();
    User* u = FindUserMut(login);
    if (!u) return Result::NoSuchUser;
    if (fullName) u->fullName = *fullName;
    if (groups) u->groups = *groups;
    if (hash) u->hash = *hash;
    if (admins > 0 && AdministratorCount() == 0) return Result::LastAdministrator;
    return Result::Ok;
  });
}

// The user's own rights live in the User entry and go with it; grants to the user's groups stay.
// Every entry whose login matches is removed, so a login repeated in the file in another case does
// not survive.
Result UserDatabase::RemoveUser(std::string_view login) {
  return Modify([&] {
    const size_t admins = AdministratorCount();
    auto it = std::remove_if(users_.begin(), users_.end(),
                             [&](const User& u) { return win1252::EqualsNoCase(u.login, login); });
    if (it == users_.end()) return Result::NoSuchUser;
    users_.erase(it, users_.end());
    if (admins > 0 && AdministratorCount() == 0) return Result::LastAdministrator;
    return Result::Ok;
  });
}

}  // namespace userdb
