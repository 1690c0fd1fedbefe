#include "core/ini/ini_user_store.h"

#include <cstdlib>
#include <filesystem>

#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/ini/ini_profile.h"

namespace {

UserSettingsStore* g_store = nullptr;

std::string DefaultFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/Ostrevo";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/Ostrevo";
}

}  // namespace

UserSettingsStore& UserSettingsStore::Current() {
  static FileUserSettingsStore fileStore;
  return g_store ? *g_store : fileStore;
}

void UserSettingsStore::SetCurrent(UserSettingsStore* store) { g_store = store; }

FileUserSettingsStore::FileUserSettingsStore(std::string nativeFolder) : folder_(std::move(nativeFolder)) {}

std::string FileUserSettingsStore::FileFor(const std::string& appName) const {
  std::string name = appName;
  // The application name is a file name here: no folder separators.
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  }
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return ospath::FromNative(folder_.empty() ? DefaultFolder() : folder_) + "/" + name + ".ini";
}

std::string FileUserSettingsStore::GetSetting(const std::string& appName, const std::string& section,
                                              const std::string& key) {
  std::string value;
  iniprofile::GetString(section, key, "", value, FileFor(appName));
  return value;
}

bool FileUserSettingsStore::SaveSetting(const std::string& appName, const std::string& section,
                                        const std::string& key, const std::string& value) {
  const std::string file = FileFor(appName);
  std::error_code ec;
  std::filesystem::create_directories(ospath::Native(file.substr(0, file.rfind('/'))), ec);
  osfile::FileLock lock(file);
  // Another program holds it (stopped), or the lock file cannot be opened:
  // nothing stored.
  if (!lock.locked()) return false;
  // A store keeps a value exactly: quoted when the dialect would trim it or
  // take its own quotes off.
  const bool quote = !value.empty() && (value.front() == ' ' || value.back() == ' ' ||
                                        ((value.front() == '"' || value.front() == '\'') &&
                                         value.size() > 1 && value.back() == value.front()));
  return iniprofile::WriteString(section, key, quote ? "\"" + value + "\"" : value, lock.file());
}
