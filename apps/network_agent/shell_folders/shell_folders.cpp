// SpecialFolders: the folder lookups made when the object is created, the
// lookup by number and its error reports.
#include "apps/network_agent/shell_folders/shell_folders.h"

#include <cerrno>
#include <cstring>

#include "apps/network_agent/shell_folders/logic/folder_map.h"
#include "core/files/os_path.h"
#include "ui_helpers/adds_ui.h"

namespace {

// Looks the shell's folders up by number and keeps the usual ones as members. The constructor
// fills them once through GetFolderLocation, which asks shelldirs for the native path and converts
// it to the suite's form. A number without a folder gives an empty string and an Error event. The
// kept paths do not follow later changes of the environment, while a direct call to
// GetFolderLocation reads it again.
constexpr int32_t kNoFolderPath = -2147221404;  // 0x80040064

std::string Suite(const std::string& native) { return ospath::SuiteForm(native); }

}  // namespace

// Numbers 6, 8, 9, 25, 31 and 33 have no folder here, so their members stay empty. Their errors
// are raised before a caller can attach a handler to the new object.
SpecialFolders::SpecialFolders() {
  desktop_ = GetFolderLocation(16);
  // Numbers 2 and 11 give the same folder, as do 7 and 29, 22 and 23, and 24 and 30.
  startMenuPrograms_ = GetFolderLocation(2);
  documents_ = GetFolderLocation(5);
  favorites_ = GetFolderLocation(6);
  startUp_ = GetFolderLocation(7);
  recentDocuments_ = GetFolderLocation(8);
  sendTo_ = GetFolderLocation(9);
  startMenu_ = GetFolderLocation(11);
  templates_ = GetFolderLocation(21);
  cookies_ = GetFolderLocation(33);
  commonStartMenu_ = GetFolderLocation(22);
  commonStartMenuPrograms_ = GetFolderLocation(23);
  commonStartUp_ = GetFolderLocation(24);
  commonDesktop_ = GetFolderLocation(25);
  internetCache_ = GetFolderLocation(32);
  history_ = GetFolderLocation(34);
  commonAlternateStartUp_ = GetFolderLocation(30);
  alternateStartUp_ = GetFolderLocation(29);
  applicationData_ = GetFolderLocation(26);
  commonFavorites_ = GetFolderLocation(31);
  programFiles_ = GetFolderLocation(38);

  // The system's own folders have no number of their own in the lookups
  // above; they always exist here.
  std::string native;
  // The result needs no test: 36 and 37 are fixed paths that are always found. NativeFolder clears
  // native first, so it can be reused.
  shelldirs::NativeFolder(36, native);
  windows_ = Suite(native);
  shelldirs::NativeFolder(37, native);
  windowsSystem_ = Suite(native);
  windowsTemporary_ = Suite(shelldirs::TempFolder());
}

SpecialFolders& SpecialFolders::Shared() {
  static SpecialFolders shared;
  return shared;
}

std::string SpecialFolders::GetFolderLocation(int32_t lFolder) {
  std::string native;
  switch (shelldirs::NativeFolder(lFolder, native)) {
    case shelldirs::Lookup::Found:
      return Suite(native);
    case shelldirs::Lookup::Virtual:
      RaiseError(kNoFolderPath, "Failed to retrieve folder location.", "SpecialFolders.GetFolderLocation");
      return "";
    case shelldirs::Lookup::Unknown:
      break;
  }
  // Reached only for numbers the shell does not know, such as 1; a known number without a folder
  // has returned above with its own code.
  RaiseError(EINVAL, LastErrorText(EINVAL), "SpecialFolders.GetFolderLocation");
  return "";
}

int32_t SpecialFolders::Win_Version() const { return AddsUi::Win_Version(); }

std::string SpecialFolders::LastErrorText(int code) {
  char buf[1024];
  // The GNU form answers a pointer, to buf or to a static text.
  const char* text = ::strerror_r(code, buf, sizeof buf);
  std::string s = text ? ospath::FromNative(text) : std::string();
  // A code the C library does not know comes back as "Unknown error 9999", which becomes "Error
  // (9999) not defined." without the line end that known texts get.
  if (s.empty() || s.rfind("Unknown error", 0) == 0)
    return "Error (" + std::to_string(code) + ") not defined.";
  return s + "\r\n";
}

void SpecialFolders::RaiseError(int32_t code, const std::string& text, const std::string& source) {
  if (Error) Error(code, text, source);
}
