#pragma once
// Where the shell's own folders lie on a freedesktop system.  Every
// path is native (UTF-8) and read from the environment at each call, so a
// test can point $HOME and $XDG_* elsewhere.
#include <string>

namespace shelldirs {

enum class Lookup {
  Found,    // the folder has a place in the file system
  Virtual,  // the shell knows the number, but it names no folder here
  Unknown,  // no such folder number
};

// The native folder of a shell folder number, without a final "/".
Lookup NativeFolder(int csidl, std::string& native);

std::string Home();
std::string DataHome();    // $XDG_DATA_HOME or ~/.local/share
std::string ConfigHome();  // $XDG_CONFIG_HOME or ~/.config
// The all-users data and configuration folders: the first entry of
// $XDG_DATA_DIRS (/usr/local/share) and $XDG_CONFIG_DIRS (/etc/xdg).
std::string SystemData();
std::string SystemConfig();
// A folder of user-dirs.dirs ("DESKTOP", "TEMPLATES" ...), or $HOME plus
// the fallback name.
std::string UserDir(const std::string& key, const std::string& fallback);
// $TMPDIR or /tmp, without a final "/".
std::string TempFolder();

}  // namespace shelldirs
