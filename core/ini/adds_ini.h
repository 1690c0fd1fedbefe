#pragma once
// AddsIni: the members of the utility class for INI access, named settings
// and development mode.  Each instance keeps its own current and previous
// INI file, its own buffer and its own copy of registro.cfg, so a module
// holding an instance of its own never disturbs the shared instance's file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class clsINI;
namespace iniprofile {
class Profile;
}

class AddsIni {
 public:
  // The programs differ in a few points of INI access: the configuration
  // editor reads and writes through the profile services with a value
  // cache and keeps named settings in the per-user store; the two company
  // report programs carry the older engine; ToDunesca keeps named settings
  // in the per-user store too.  Each program sets its kind once at start,
  // before it makes any instance; an instance keeps the kind it was made with.
  enum class ProgramKind { Standard, Tessardo, ToCalvaro, ToDunesca };
  static void SetProgramKind(ProgramKind kind);
  static ProgramKind GetProgramKind();
  // The executable name (no folder, no extension) that names the default
  // family of the named settings; taken from the running program unless set.
  static void SetExecutableName(const std::string& name);
  static std::string ExecutableName();

  AddsIni();
  virtual ~AddsIni();
  AddsIni(const AddsIni&) = delete;
  AddsIni& operator=(const AddsIni&) = delete;

  // --- INI access -------------------------------------------------------
  // The current file as programs read it: empty when there is none or its
  // name is shorter than 3 characters.
  std::string INI_FileName;

  void INI_SetFileName(std::string pstrFileName);
  void INI_SetLastFileName();
  void INI_PurgeBuffer();
  // The value trimmed, or the default (trimmed only when no file is
  // current); TABs removed.
  std::string INI_GetString(std::string pstrAppName, std::string pstrKeyName, std::string pstrDefault);
  // Sets the key and saves at once unless NotSaveNow.  Changes kept back
  // with NotSaveNow are saved by the next save, the next switch of file,
  // or when the instance (or, for the shared one, the program) ends.
  // Returns 0; in the configuration editor, non-zero when written (with
  // NotSaveNow, when kept for the next save).
  int INI_PutString(std::string pstrAppName, std::string pstrKeyName, std::string pstrValue,
                    bool NotSaveNow = false);
  // Each section name in lower case followed by a TAB (the editor: in the
  // file's case); empty when there are none.
  std::string INI_ListAppName();
  bool INI_DeleteAppName(const std::string& nAppName);

  // The configuration editor's value cache in front of its reads.
  std::string INI_BufferFind(const std::string& section, const std::string& key) const;
  long INI_BufferRead(const std::string& section, const std::string& key, const std::string& def,
                      std::string& value);
  static std::string INI_TrimNull(const std::string& text);
  size_t INI_BufferCount() const { return cache_.size(); }

  // --- Named settings ---------------------------------------------------
  // Value of the setting NameVariable in the section "GlobalFamily - GroupFamily"
  // of registro.cfg (empty when never set).  The in-out form trims the name
  // and writes the default families (executable name, "Global") back.
  std::string Var_VariableGet(std::string& NameVariable, std::string& GlobalFamily, std::string& GroupFamily);
  std::string Var_VariableGet(std::string_view NameVariable, std::string_view GlobalFamily = {},
                              std::string_view GroupFamily = {});
  // Stores the setting and saves registro.cfg.  The save re-reads the file
  // under a lock and merges, so settings other programs stored since this
  // instance loaded it are kept.  Returns true once the file holds it;
  // false for a name holding "=", which is refused (it could never be read
  // back) and stores nothing, and false when the save could not be made
  // (its lock not taken, the file not read or not written): the setting is
  // then kept in memory, and the next set saves it too.  In the per-user
  // store form (the editor, ToDunesca) false when the store kept nothing
  // (a settings folder that cannot be written, a lock not taken).
  bool Var_VariableSet(std::string& NameVariable, const std::string& NewContent, std::string& GlobalFamily,
                       std::string& GroupFamily);
  bool Var_VariableSet(std::string_view NameVariable, std::string_view NewContent,
                       std::string_view GlobalFamily = {}, std::string_view GroupFamily = {});

 private:
  struct CacheEntry {
    std::string section, key, value;
  };
  struct PendingSetting {
    std::string section, key, value;
  };

  clsINI& IniObject();
  void SwitchTo(const std::string& name);
  void SaveBuffer();
  friend void FlushLiveInstances();

  // Editor form (profile services and cache).
  bool EditorForm() const { return kind_ == ProgramKind::Tessardo; }
  std::string EditorGetString(const std::string& section, const std::string& key, const std::string& def);
  int EditorPutString(const std::string& section, const std::string& key, const std::string& value,
                      bool NotSaveNow);
  // The file the editor form reads and writes becomes INI_FileName; writes
  // kept back for the previous one are saved first.
  void EditorChoose();
  // Saves the writes kept back; false when they did not reach the file.
  bool EditorSave();
  std::string EditorListAppName();
  void EditorDeleteAppName(const std::string& name);

  // Named settings.
  bool UserStoreForm() const { return kind_ == ProgramKind::Tessardo || kind_ == ProgramKind::ToDunesca; }
  std::string UserStoreApp(std::string& GroupFamily) const;
  clsINI& SettingsFile();
  bool SaveSettingsMerged();

  ProgramKind kind_;
  std::unique_ptr<clsINI> INI_Object;
  std::string INI_CurrentFile;
  std::string INI_LastFile;
  std::vector<CacheEntry> cache_;
  std::unique_ptr<iniprofile::Profile> profile_;  // the editor form's file
  std::unique_ptr<clsINI> Var_Variable_INI;
  std::vector<PendingSetting> pending_;
};
