// This machine's name, the network form of a folder path, and the shares
// this machine offers (its Samba configuration).
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "comms/network/adds_net.h"
#include "comms/network/net_sources.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"

namespace {

constexpr int kShareDisk = 0;
constexpr int kSharePrinter = 1;
constexpr int kShareIpc = 3;
constexpr unsigned kShareSpecial = 0x80000000u;

// Samba's files may come with TABs and CR LF line ends.
constexpr std::string_view kSambaBlanks = " \t\r";

// "netbios name" and "NetBIOSName" are one key to Samba.
std::string SambaKey(const std::string& k) {
  std::string out;
  for (char c : k)
    if (c != ' ' && c != '\t' && c != '_')
      out += static_cast<char>(win1252::ToLower(static_cast<unsigned char>(c)));
  return out;
}

bool SambaTrue(const std::string& v) {
  std::string l = win1252::Lower(tools::TrimChars(v, kSambaBlanks));
  return l == "yes" || l == "true" || l == "1";
}

struct SambaSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;  // key as SambaKey, value as written (UTF-8)
  std::string Value(const std::string& key) const {
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
      if (it->first == key) return it->second;
    return "";
  }
  bool Has(const std::string& key) const {
    return std::any_of(keys.begin(), keys.end(), [&](const auto& kv) { return kv.first == key; });
  }
};

// The sections of smb.conf in file order; false when it cannot be read.
bool ReadSamba(std::vector<SambaSection>& out) {
  std::ifstream f(netsources::Get().sambaConf);
  if (!f) return false;
  std::string raw, line;
  while (std::getline(f, raw)) {
    line += raw;
    if (!line.empty() && line.back() == '\\') {  // continued on the next line
      line.pop_back();
      continue;
    }
    std::string t = tools::TrimChars(line, kSambaBlanks);
    line.clear();
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    if (t[0] == '[') {
      size_t close = t.find(']');
      out.push_back({tools::TrimChars(t.substr(1, close == std::string::npos ? std::string::npos : close - 1),
                                      kSambaBlanks),
                     {}});
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos || out.empty()) continue;
    out.back().keys.emplace_back(SambaKey(t.substr(0, eq)), tools::TrimChars(t.substr(eq + 1), kSambaBlanks));
  }
  return true;
}

bool IsUnc(const std::string& p) {
  return p.size() >= 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/');
}

std::string Backslashes(std::string s) {
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

std::string NoFinalSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

std::string AddsNet::NET_CurrentMachineName() {
  // The name this machine has on the network: Samba's NetBIOS name when it
  // sets one, else the host name without its domain; at most 15 characters
  // and in capitals, as NetBIOS names are.
  std::string name;
  std::vector<SambaSection> conf;
  if (ReadSamba(conf))
    for (const auto& s : conf)
      if (win1252::EqualsNoCase(s.name, "global") && s.Has("netbiosname")) name = s.Value("netbiosname");
  if (name.empty()) {
    name = netsources::Get().hostName;
    if (name.empty()) {
      char buf[256] = {};
      if (::gethostname(buf, sizeof buf - 1) != 0) return "";
      name = buf;
    }
    name = name.substr(0, name.find('.'));
  }
  return win1252::Upper(win1252::FromUtf8(name)).substr(0, 15);
}

std::string AddsNet::NET_GetUncName(std::string FileSpec) {
  if (FileSpec.empty()) return "";
  if (IsUnc(FileSpec)) return FileSpec;  // already in its network form
  std::string native = ospath::Native(FileSpec);
  if (native.empty() || native[0] != '/') return "";  // an unmapped drive, a relative path
  // A name that Windows-1252 cannot spell, or one holding "\", has no
  // network form that leads back to it: its "?" would lead to the first
  // entry of like spelling.  The path stays as it was given.
  if (native.find('\\') != std::string::npos || win1252::ToUtf8(win1252::FromUtf8(native)) != native)
    return FileSpec;

  // A folder on a mapped network share: the share's own form, from the one
  // map that the suite's paths are read through.
  if (std::string unc = ospath::UncOf(native); !unc.empty()) return unc;

  // A local folder inside one of this machine's disk shares.
  std::vector<NET_ShareInfo> shares;
  int count = NET_ShareList(shares, "");
  if (count <= 0) return FileSpec;
  // The path's prefixes that end at a separator or at its end: a share of
  // "C:\Dat" must not claim "C:\Datos".
  std::vector<size_t> ends;
  for (size_t k = 1; k < FileSpec.size(); ++k)
    if (FileSpec[k] == '\\' || FileSpec[k] == '/') ends.push_back(k);
  ends.push_back(FileSpec.size());
  for (const auto& share : shares) {
    if (share.ShareType != kShareDisk || share.Path.empty()) continue;
    const std::string sharePath = NoFinalSlash(share.Path);
    for (size_t k : ends) {
      std::string prefix = NoFinalSlash(ospath::Native(FileSpec.substr(0, k)));
      if (prefix.empty() || !win1252::EqualsNoCase(ospath::FromNative(prefix), sharePath)) continue;
      return "\\\\" + NET_CurrentMachineName() + "\\" + share.NetName + Backslashes(FileSpec.substr(k));
    }
  }
  return FileSpec;
}

int AddsNet::NET_ShareList(std::vector<NET_ShareInfo>& table, std::string ServerName) {
  return NET_ShareListNT(table, std::move(ServerName));
}

int AddsNet::NET_ShareListNT(std::vector<NET_ShareInfo>& table, std::string ServerName) {
  // Only this machine's shares can be listed here.
  std::string server = ServerName;
  while (!server.empty() && (server[0] == '\\' || server[0] == '/')) server.erase(0, 1);
  if (!server.empty() && !win1252::EqualsNoCase(server, NET_CurrentMachineName()) &&
      !win1252::EqualsNoCase(server, "localhost") && server != "127.0.0.1")
    return 0;
  std::vector<SambaSection> conf;
  if (!ReadSamba(conf)) return 0;
  std::vector<NET_ShareInfo> rows;
  for (const auto& s : conf) {
    if (win1252::EqualsNoCase(s.name, "global") || win1252::EqualsNoCase(s.name, "homes") ||
        win1252::EqualsNoCase(s.name, "printers"))
      continue;
    if (s.Has("available") && !SambaTrue(s.Value("available"))) continue;
    NET_ShareInfo row;
    row.NetName = win1252::FromUtf8(s.name);
    bool printer = SambaTrue(s.Value("printable")) || SambaTrue(s.Value("printok"));
    row.ShareType = printer ? kSharePrinter : kShareDisk;
    row.Remark = win1252::FromUtf8(s.Value("comment"));
    long long max = std::atoll(s.Value("maxconnections").c_str());
    row.MaxUses = max > 0 ? static_cast<int>(max) : -1;  // -1: no limit
    row.Path = ospath::FromNative(s.Value("path"));
    rows.push_back(std::move(row));
  }
  NET_ShareInfo ipc;
  ipc.NetName = "IPC$";
  ipc.ShareType = static_cast<int>(kShareSpecial | kShareIpc);
  ipc.Remark = "IPC Service";
  ipc.MaxUses = -1;
  rows.push_back(ipc);
  table = std::move(rows);
  return static_cast<int>(table.size());
}

int AddsNet::NET_ShareList9x(std::vector<NET_ShareInfo>& /*table*/, std::string /*ServerName*/) {
  return 0;  // there is no such server library here; the table stays as it was
}

void AddsNet::Var_PointerToLong(std::uintptr_t Address, int32_t& Value) {
  if (Address == 0) return;
  std::memcpy(&Value, reinterpret_cast<const void*>(Address), sizeof Value);
}
