// AddsIni: the current and previous INI file of an instance, over clsINI.
#include <cstdlib>
#include <mutex>
#include <set>

#include "core/base/text_tools.h"
#include "core/ini/adds_ini.h"
#include "core/ini/cls_ini.h"
#include "core/ini/ini_profile.h"

namespace {

// Copied into kind_ by the constructor, so a later SetProgramKind changes only instances built
// after it.
AddsIni::ProgramKind g_kind = AddsIni::ProgramKind::Standard;

// Instances alive, so that changes kept back with NotSaveNow are saved at
// program exit also for instances that are never destroyed (the shared one).
std::mutex& LiveMutex() {
  // Allocated and not deleted, as is the set below, so both still work in the exit handler and in
  // destructors that run during exit.
  static auto* m = new std::mutex;
  return *m;
}
std::set<AddsIni*>& Live() {
  static auto* s = new std::set<AddsIni*>;
  return *s;
}

std::string RemoveTabs(std::string s) {
  std::erase(s, '\t');
  return s;
}

}  // namespace

// The mutex stays held during the saves, so SaveBuffer must not create or destroy an AddsIni: that
// would lock the same mutex again.
void FlushLiveInstances() {
  std::lock_guard<std::mutex> g(LiveMutex());
  for (AddsIni* a : Live()) a->SaveBuffer();
}

void AddsIni::SetProgramKind(ProgramKind kind) { g_kind = kind; }
AddsIni::ProgramKind AddsIni::GetProgramKind() { return g_kind; }

AddsIni::AddsIni() : kind_(g_kind) {
  static const bool registered = [] {
    std::atexit([] { FlushLiveInstances(); });
    return true;
  }();
  (void)registered;
  std::lock_guard<std::mutex> g(LiveMutex());
  Live().insert(this);
}

// The instance leaves the set before its last save, so the exit flush cannot reach it half
// destroyed, and the lock is not held while the file is written.
AddsIni::~AddsIni() {
  {
    std::lock_guard<std::mutex> g(LiveMutex());
    Live().erase(this);
  }
  SaveBuffer();
}

// The form is chosen on first use and kept as long as INI_Object lives.
clsINI& AddsIni::IniObject() {
  if (!INI_Object) {
    clsINI::Form form = clsINI::Form::Current;
    if (kind_ == ProgramKind::ToCalvaro) form = clsINI::Form::Older;
    if (kind_ == ProgramKind::ToDunesca) form = clsINI::Form::OlderKeysAsGiven;
    INI_Object = std::make_unique<clsINI>(form);
  }
  return *INI_Object;
}

void AddsIni::SaveBuffer() {
  if (INI_Object) INI_Object->WriteIniFile();
  if (profile_) EditorSave();
}

// The write must come before ClearBuffer, or changes kept back with NotSaveNow would be lost. The
// editor form has nothing to do here: EditorChoose saves its pending writes.
void AddsIni::INI_PurgeBuffer() {
  if (EditorForm()) return;
  clsINI& ini = IniObject();
  ini.WriteIniFile();
  ini.ClearBuffer();
  ini.SetFileName("");
}

void AddsIni::SwitchTo(const std::string& name) {
  INI_CurrentFile = name;
  // A name of one or two characters, such as "ab", becomes current but opens no file.
  INI_FileName = name.size() < 3 ? std::string() : name;
  if (EditorForm()) {
    EditorChoose();
  } else if (!INI_FileName.empty()) {
    IniObject().ReadIniFile(name);
  }
}

void AddsIni::INI_SetFileName(std::string pstrFileName) {
  if (EditorForm()) {
    cache_.clear();
  } else {
    // Must run before SwitchTo, while the buffer still belongs to the outgoing file.
    INI_PurgeBuffer();
  }
  if (!INI_CurrentFile.empty()) INI_LastFile = INI_CurrentFile;
  SwitchTo(pstrFileName);
}

// INI_LastFile itself is left alone: after setting A and then B, this call opens A, and so does
// the next one.
void AddsIni::INI_SetLastFileName() {
  if (EditorForm()) {
    if (INI_LastFile.empty()) return;
    cache_.clear();
  } else {
    INI_PurgeBuffer();
    if (INI_LastFile.empty()) return;
  }
  SwitchTo(INI_LastFile);
}

std::string AddsIni::INI_GetString(std::string pstrAppName, std::string pstrKeyName,
                                   std::string pstrDefault) {
  if (tools::TrimBlanks(INI_CurrentFile).empty()) return tools::TrimBlanks(pstrDefault);
  if (EditorForm()) return EditorGetString(pstrAppName, pstrKeyName, pstrDefault);
  // Tabs go from the default as well: "a\tb" comes back as "ab".
  return RemoveTabs(IniObject().ReadFrom(pstrAppName, pstrKeyName, pstrDefault));
}

int AddsIni::INI_PutString(std::string pstrAppName, std::string pstrKeyName, std::string pstrValue,
                           bool NotSaveNow) {
  if (tools::TrimBlanks(INI_CurrentFile).empty() || tools::TrimBlanks(pstrKeyName).empty() ||
      tools::TrimBlanks(pstrAppName).empty()) {
    return 0;
  }
  if (EditorForm()) return EditorPutString(pstrAppName, pstrKeyName, pstrValue, NotSaveNow);
  clsINI& ini = IniObject();
  ini.WriteTo(pstrAppName, pstrKeyName, pstrValue);
  // With NotSaveNow the change waits in the buffer for a later write, a purge or SaveBuffer.
  if (!NotSaveNow) ini.WriteIniFile();
  return 0;
}

std::string AddsIni::INI_ListAppName() {
  if (EditorForm()) return EditorListAppName();
  return IniObject().ListSections();
}

bool AddsIni::INI_DeleteAppName(const std::string& nAppName) {
  if (EditorForm()) {
    EditorDeleteAppName(nAppName);
    return true;
  }
  // DeleteSection puts brackets on the string it is given, hence the copy.
  std::string name = nAppName;
  IniObject().DeleteSection(name);
  return true;
}
