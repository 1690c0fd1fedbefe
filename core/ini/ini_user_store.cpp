#include "core/ini/ini_user_store.h"

#include <cstdlib>
#include <filesystem>

#include "core/base/win1252.h"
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

namespace {

// The application name as a file name: no folder separators.
std::string AppFileName(const std::string& appName) {
  std::string name = appName;
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  }
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return name + ".ini";
}

}  // namespace

std::string FileUserSettingsStore::Folder() const { return folder_.empty() ? DefaultFolder() : folder_; }

std::string FileUserSettingsStore::FileFor(const std::string& appName) const {
  return ospath::FromNative(Folder()) + "/" + AppFileName(appName);
}

// The folder is a native path that may hold any name (a home folder that
// Windows-1252 cannot spell): the file is reached by it as it is, never
// by its suite text resolved again.
std::string FileUserSettingsStore::NativeFileFor(const std::string& appName) const {
  return ospath::JoinNative(Folder(), win1252::ToUtf8(AppFileName(appName)));
}

std::string FileUserSettingsStore::GetSetting(const std::string& appName, const std::string& section,
                                              const std::string& key) {
  std::string value;
  iniprofile::GetStringAt(section, key, "", value, FileFor(appName), NativeFileFor(appName));
  return value;
}

bool FileUserSettingsStore::SaveSetting(const std::string& appName, const std::string& section,
                                        const std::string& key, const std::string& value) {
  std::error_code ec;
  std::filesystem::create_directories(Folder(), ec);
  osfile::FileLock lock(NativeFileFor(appName), osfile::kLockWaitMs, osfile::PathForm::Native);
  // Another program holds it (stopped), or the lock file cannot be opened:
  // nothing stored.
  if (!lock.locked()) return false;
  // A store keeps a value exactly: quoted when the dialect would trim it or
  // take its own quotes off.
  const bool quote = !value.empty() && (value.front() == ' ' || value.back() == ' ' ||
                                        ((value.front() == '"' || value.front() == '\'') &&
                                         value.size() > 1 && value.back() == value.front()));
  return iniprofile::WriteStringAt(section, key, quote ? "\"" + value + "\"" : value, FileFor(appName),
                                   lock.native());
}
