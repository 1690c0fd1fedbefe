// The shell's folder numbers mapped onto the freedesktop folders.
#include "apps/network_agent/shell_folders/logic/folder_map.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace shelldirs {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string NoFinalSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// An absolute folder from the environment, else the fallback.
std::string EnvFolder(const char* name, const std::string& fallback) {
  std::string v = Env(name);
  return !v.empty() && v[0] == '/' ? NoFinalSlash(v) : fallback;
}

std::string FirstOfList(const char* name, const std::string& fallback) {
  const std::string v = Env(name);
  size_t start = 0;
  while (start <= v.size()) {
    size_t end = v.find(':', start);
    if (end == std::string::npos) end = v.size();
    const std::string item = v.substr(start, end - start);
    if (!item.empty() && item[0] == '/') return NoFinalSlash(item);
    start = end + 1;
  }
  return fallback;
}

}  // namespace

std::string Home() {
  std::string h = Env("HOME");
  if (h.empty())
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) h = pw->pw_dir;
  return NoFinalSlash(h.empty() ? "/" : h);
}

std::string DataHome() { return EnvFolder("XDG_DATA_HOME", Home() + "/.local/share"); }
std::string ConfigHome() { return EnvFolder("XDG_CONFIG_HOME", Home() + "/.config"); }
std::string SystemData() { return FirstOfList("XDG_DATA_DIRS", "/usr/local/share"); }
std::string SystemConfig() { return FirstOfList("XDG_CONFIG_DIRS", "/etc/xdg"); }

std::string UserDir(const std::string& key, const std::string& fallback) {
  // Lines as xdg-user-dirs writes them: XDG_DESKTOP_DIR="$HOME/Escritorio"
  std::ifstream in(ConfigHome() + "/user-dirs.dirs");
  const std::string wanted = "XDG_" + key + "_DIR=";
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, wanted.size(), wanted) != 0) continue;
    std::string v = line.substr(wanted.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.compare(0, 5, "$HOME") == 0) v = Home() + v.substr(5);
    if (!v.empty() && v[0] == '/') return NoFinalSlash(v);
  }
  return fallback.empty() ? Home() : Home() + "/" + fallback;
}

std::string TempFolder() { return EnvFolder("TMPDIR", "/tmp"); }

Lookup NativeFolder(int csidl, std::string& native) {
  native.clear();
  switch (csidl) {
    case 0:   // the desktop as the shell shows it
    case 16:  // its folder
      native = UserDir("DESKTOP", "Desktop");
      break;
    case 2:   // programs menu
    case 11:  // start menu: on this desktop the menu is the applications folder
      native = DataHome() + "/applications";
      break;
    case 5:
      native = UserDir("DOCUMENTS", "");
      break;
    case 7:   // programs started at log-on
    case 29:  // the same, under its unlocalised name
      native = ConfigHome() + "/autostart";
      break;
    case 13:
      native = UserDir("MUSIC", "");
      break;
    case 14:
      native = UserDir("VIDEOS", "");
      break;
    case 20:
      native = DataHome() + "/fonts";
      break;
    case 21:
      native = UserDir("TEMPLATES", "Templates");
      break;
    case 22:
    case 23:
      native = SystemData() + "/applications";
      break;
    case 24:
    case 30:
      native = SystemConfig() + "/autostart";
      break;
    case 26:
      native = ConfigHome();
      break;
    case 28:
      native = DataHome();
      break;
    case 32:
      native = EnvFolder("XDG_CACHE_HOME", Home() + "/.cache");
      break;
    case 34:
      native = EnvFolder("XDG_STATE_HOME", Home() + "/.local/state");
      break;
    case 35:
      native = SystemConfig();
      break;
    case 36:  // the system's own settings
      native = "/etc";
      break;
    case 37:  // the system's shared libraries
      native = "/usr/lib";
      break;
    case 38:
      native = "/opt";
      break;
    case 39:
      native = UserDir("PICTURES", "");
      break;
    case 40:
      native = Home();
      break;
    case 46:
      native = UserDir("PUBLICSHARE", "");
      break;
    // Known to the shell, but without a folder of their own here: control
    // panel, printers, favourites, recent documents (a list file), send-to,
    // recycle bin, drives, network, all-users desktop, print and net
    // neighbourhoods, cookies, all-users templates.
    case 3:
    case 4:
    case 6:
    case 8:
    case 9:
    case 10:
    case 17:
    case 18:
    case 19:
    case 25:
    case 27:
    case 31:
    case 33:
    case 45:
      return Lookup::Virtual;
    default:
      return Lookup::Unknown;
  }
  return Lookup::Found;
}

}  // namespace shelldirs
