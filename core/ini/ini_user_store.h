#pragma once
// The per-user settings store (values by application, section and key) in
// which the configuration editor and ToDunesca keep their named settings.
// Core has a file-backed store: one INI file per application under the
// user's configuration folder; the window layer may install another.
#include <string>

class UserSettingsStore {
 public:
  virtual ~UserSettingsStore() = default;
  // Empty text when the value is not stored.
  virtual std::string GetSetting(const std::string& appName, const std::string& section,
                                 const std::string& key) = 0;
  virtual bool SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                           const std::string& value) = 0;

  // The store in use: the file-backed one unless another was installed.
  static UserSettingsStore& Current();
  // Installs a store (not owned); nullptr goes back to the file-backed one.
  static void SetCurrent(UserSettingsStore* store);
};

// "<folder>/<appName>.ini"; the folder defaults to $XDG_CONFIG_HOME/Ostrevo,
// else $HOME/.config/Ostrevo.  Each call reads or writes the file at once
// through the profile services (a write changes only its own line), so two
// programs never lose each other's values.  Values keep their spaces.
class FileUserSettingsStore : public UserSettingsStore {
 public:
  explicit FileUserSettingsStore(std::string nativeFolder = {});
  std::string GetSetting(const std::string& appName, const std::string& section,
                         const std::string& key) override;
  bool SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                   const std::string& value) override;
  // Suite path of the application's file.
  std::string FileFor(const std::string& appName) const;

 private:
  std::string Folder() const;  // native
  std::string NativeFileFor(const std::string& appName) const;
  std::string folder_;  // native, empty: decided at each call from the environment
};
