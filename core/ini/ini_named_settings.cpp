// AddsIni: named settings, kept in registro.cfg of the current folder (or,
// in the configuration editor and ToDunesca, in the per-user store).
#include <unistd.h>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/ini/adds_ini.h"
#include "core/ini/cls_ini.h"
#include "core/ini/ini_user_store.h"

namespace {

const char kRegistro[] = "registro.cfg";
const char kMissing[] = "\x01";

std::string& ExeNameOverride() {
  static std::string name;
  return name;
}

std::string RunningProgramName() {
  const std::string name = ospath::ProgramName();
  return name.empty() ? "Ostrevo" : name;
}

}  // namespace

void AddsIni::SetExecutableName(const std::string& name) { ExeNameOverride() = name; }

std::string AddsIni::ExecutableName() {
  return ExeNameOverride().empty() ? RunningProgramName() : ExeNameOverride();
}

// The older per-user form keeps no copy in memory and trims nothing.  The
// editor's application is fixed; ToDunesca's is the group family.
std::string AddsIni::UserStoreApp(std::string& GroupFamily) const {
  if (kind_ != ProgramKind::ToDunesca) return "ZentarroGlobal";
  if (GroupFamily.empty()) GroupFamily = "ZentarroGlobal";
  return GroupFamily;
}

clsINI& AddsIni::SettingsFile() {
  if (!Var_Variable_INI) {
    Var_Variable_INI = std::make_unique<clsINI>(kind_ == ProgramKind::ToCalvaro ? clsINI::Form::Older
                                                                                : clsINI::Form::Current);
  }
  if (Var_Variable_INI->FileName() != kRegistro) Var_Variable_INI->ReadIniFile(kRegistro);
  return *Var_Variable_INI;
}

std::string AddsIni::Var_VariableGet(std::string& NameVariable, std::string& GlobalFamily,
                                     std::string& GroupFamily) {
  if (GlobalFamily.empty()) GlobalFamily = ExecutableName();
  if (UserStoreForm()) {
    return UserSettingsStore::Current().GetSetting(UserStoreApp(GroupFamily), GlobalFamily, NameVariable);
  }
  clsINI& ini = SettingsFile();
  NameVariable = tools::TrimBlanks(NameVariable);
  if (GroupFamily.empty()) GroupFamily = "Global";
  return ini.ReadFrom(GlobalFamily + " - " + GroupFamily, NameVariable, "");
}

std::string AddsIni::Var_VariableGet(std::string_view NameVariable, std::string_view GlobalFamily,
                                     std::string_view GroupFamily) {
  std::string n(NameVariable), g(GlobalFamily), r(GroupFamily);
  return Var_VariableGet(n, g, r);
}

bool AddsIni::Var_VariableSet(std::string& NameVariable, const std::string& NewContent,
                              std::string& GlobalFamily, std::string& GroupFamily) {
  if (GlobalFamily.empty()) GlobalFamily = ExecutableName();
  if (UserStoreForm()) {
    return UserSettingsStore::Current().SaveSetting(UserStoreApp(GroupFamily), GlobalFamily, NameVariable,
                                                    NewContent);
  }
  clsINI& ini = SettingsFile();
  if (GroupFamily.empty()) GroupFamily = "Global";
  const std::string section = GlobalFamily + " - " + GroupFamily;
  if (!ini.WriteTo(section, NameVariable, NewContent)) return false;  // a name holding "="
  // Remember the write until a save has put it on disk.
  const std::string value = ini.ReadFrom(section, NameVariable, "");
  bool replaced = false;
  for (auto& p : pending_) {
    if (win1252::EqualsNoCase(p.section, section) && win1252::EqualsNoCase(p.key, NameVariable)) {
      p.value = value;
      replaced = true;
    }
  }
  if (!replaced) pending_.push_back({section, NameVariable, value});
  return SaveSettingsMerged();
}

bool AddsIni::Var_VariableSet(std::string_view NameVariable, std::string_view NewContent,
                              std::string_view GlobalFamily, std::string_view GroupFamily) {
  std::string n(NameVariable), g(GlobalFamily), r(GroupFamily);
  return Var_VariableSet(n, std::string(NewContent), g, r);
}

// registro.cfg is shared by the programs of one folder.  A save re-reads it
// under a lock and starts from what is on disk now: the settings this
// instance holds that the file lacks are added, and the ones this instance
// set win; everything else other programs stored is kept.
bool AddsIni::SaveSettingsMerged() {
  clsINI& mine = *Var_Variable_INI;
  osfile::FileLock lock(kRegistro);
  // No save without the lock (another program holds it for all the wait,
  // stopped, or its lock file cannot be opened): the settings stay in
  // memory, and the next set tries again.
  if (!lock.locked()) return false;
  // The file locked, not the path again, which a link may lead elsewhere now.
  clsINI disk(kind_ == ProgramKind::ToCalvaro ? clsINI::Form::Older : clsINI::Form::Current);
  disk.ReadLockedFile(kRegistro, lock);
  if (disk.LoadFailed()) return false;  // never save over a file we could not read

  for (int s = 1; s <= mine.SectionCount(); ++s) {
    const std::string& header = mine.SectionName(s);
    if (mine.FindSection(header) != s) continue;  // a later duplicate: unreachable
    for (int n = mine.SectionStart(s) + 1; n <= mine.SectionStart(s) + mine.SectionLines(s); ++n) {
      const std::string& line = mine.Line(n);
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = tools::TrimBlanks(line.substr(0, eq));
      std::string k = key;
      if (disk.ReadFrom(header, k, kMissing) == kMissing) {
        disk.WriteTo(header, key, line.substr(eq + 1));
      }
    }
  }
  for (auto& p : pending_) disk.WriteTo(p.section, p.key, p.value);
  disk.WriteIniFile();
  bool saved = !disk.Changed();
  if (saved) pending_.clear();
  disk.SetFileName(kRegistro);  // the settings stay those of the current folder's file
  *Var_Variable_INI = std::move(disk);
  return saved;
}
