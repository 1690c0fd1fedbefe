// A server's time of day, the connection-state flags, and drive letters
// connected to shares.
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "comms/network/adds_net.h"
#include "comms/network/net_sources.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"

namespace {

// True for "", blanks, this machine's name (with or without "\\") and the
// loopback names: the only server whose time can be read here.
bool IsThisMachine(std::string server) {
  server = tools::TrimBlanks(server);
  if (server.empty()) return true;
  while (!server.empty() && (server[0] == '\\' || server[0] == '/')) server.erase(0, 1);
  return win1252::EqualsNoCase(server, AddsNet::NET_CurrentMachineName()) ||
         win1252::EqualsNoCase(server, "localhost") || server == "127.0.0.1";
}

DateTime UtcNow() {
  std::time_t t = std::time(nullptr);
  std::tm u{};
  ::gmtime_r(&t, &u);
  return DateTime::FromParts(u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour, u.tm_min, u.tm_sec);
}

bool DefaultRoute() {
  std::ifstream f(netsources::Get().route);
  std::string line;
  std::getline(f, line);  // the header
  while (std::getline(f, line)) {
    std::istringstream ls(line);
    std::string iface, dest;
    ls >> iface >> dest;
    if (dest == "00000000") return true;
  }
  return false;
}

// The letters this program connected, and the folder each stands for.
std::set<char>& Connected() {
  static std::set<char> letters;
  return letters;
}

// OSTREVO_DRIVES with the letter's entry replaced (or removed when `dir`
// is empty).
void SetDrive(char letter, const std::string& dir) {
  std::string out;
  if (const char* cur = std::getenv("OSTREVO_DRIVES")) {
    std::stringstream ss(cur);
    std::string item;
    while (std::getline(ss, item, ';')) {
      if (item.empty()) continue;
      if (item.size() >= 2 && item[1] == '=' &&
          win1252::ToUpper(static_cast<unsigned char>(item[0])) == letter)
        continue;
      out += (out.empty() ? "" : ";") + item;
    }
  }
  if (!dir.empty()) out += (out.empty() ? "" : ";") + std::string(1, letter) + "=" + dir;
  ::setenv("OSTREVO_DRIVES", out.c_str(), 1);
  ospath::ReloadMaps();
}

// True when this program holds a file open inside the folder.
bool FilesOpenUnder(std::string dir) {
  std::error_code ec;
  if (auto real = std::filesystem::canonical(dir, ec); !ec) dir = real.string();
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code lec;
    std::string target = std::filesystem::read_symlink(e.path(), lec).string();
    if (!lec && (target == dir || target.rfind(dir + "/", 0) == 0)) return true;
  }
  return false;
}

}  // namespace

DateTime AddsNet::NET_GetRemoteDateTime(const std::string& ServerName, bool GMT) {
  // No service here tells another machine's time of day.  Such a server is
  // answered with the zero date, never with this machine's own time, which
  // the caller could not tell from the server's.
  if (!IsThisMachine(ServerName)) return DateTime();
  return GMT ? UtcNow() : DateTime::Now();
}

DateTime AddsNet::Net_SyncRemoteDateTime(std::string sRemoteServer) {
  DateTime remote = NET_GetRemoteDateTime(sRemoteServer, true);
  if (remote.IsZero()) return DateTime();
  // Only this machine's own time can be read, and the clock already has
  // it: setting it again would only cut off the fraction of a second.
  return DateTime::Now();
}

bool AddsNet::NET_CheckState(int pState) {
  switch (pState) {
    case 1:    // through a modem: a point-to-point link that is up
    case 2: {  // through the local network: an adapter that is up with an address
      bool found = false;
      ifaddrs* list = nullptr;
      if (::getifaddrs(&list) != 0) return false;
      for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        unsigned f = a->ifa_flags;
        if ((f & IFF_LOOPBACK) || !(f & IFF_UP) || !(f & IFF_RUNNING)) continue;
        found = ((f & IFF_POINTOPOINT) != 0) == (pState == 1);
      }
      ::freeifaddrs(list);
      return found;
    }
    case 4:  // through a proxy
      for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"})
        if (const char* p = std::getenv(v); p && *p) return true;
      return false;
    case 64:  // an internet connection configured: a default route
      return DefaultRoute();
    case 8:   // modem busy
    case 16:  // remote access installed
    case 32:  // offline mode
    default:
      return false;
  }
}

bool AddsNet::NET_ShareConnect(const std::string& UNCPath, std::string& DriveLetter) {
  if (UNCPath.empty() || DriveLetter.empty()) return false;
  DriveLetter = DriveLetter.substr(0, 1);
  char letter = static_cast<char>(win1252::ToUpper(static_cast<unsigned char>(DriveLetter[0])));
  if (letter < 'A' || letter > 'Z') return false;
  // A letter the suite already maps is in use.
  if (!ospath::Native(std::string(1, letter) + ":\\").empty()) return false;
  // The share is reached through the machine's CIFS mounts (or the
  // suite's share map); the letter then stands for that folder.
  std::string dir = ospath::Native(UNCPath);
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return false;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  SetDrive(letter, dir);
  Connected().insert(letter);
  return true;
}

bool AddsNet::NET_ShareDisconnect(std::string& DriveLetter, bool Force) {
  if (DriveLetter.empty()) return false;
  DriveLetter = DriveLetter.substr(0, 1);
  char letter = static_cast<char>(win1252::ToUpper(static_cast<unsigned char>(DriveLetter[0])));
  // Only a letter connected to a share can be disconnected; the suite's
  // own drive letters are no connections.
  if (!Connected().count(letter)) return false;
  std::string dir = ospath::Native(std::string(1, letter) + ":\\");
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Without force, a connection with files open on it stays.
  if (!Force && !dir.empty() && FilesOpenUnder(dir)) return false;
  SetDrive(letter, "");
  Connected().erase(letter);
  return true;
}
