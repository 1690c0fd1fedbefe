// Shortcuts as desktop entries: in a group of the programs or start menu
// (our own stand-in for the setup toolkit's link maker) and in any folder.
#include <sys/stat.h>

#include <QCursor>
#include <QWidget>
#include <filesystem>

#include "apps/network_agent/shell_folders/logic/desktop_entry.h"
#include "apps/network_agent/shell_folders/logic/folder_map.h"
#include "apps/network_agent/shell_folders/shell_folders.h"
#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "core/files/adds_file.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/shell/desktop_records.h"
#include "ui_helpers/process/process.h"

namespace {

namespace fs = std::filesystem;

// A group as a relative folder: ".\Ostrevo" is "Ostrevo", "." is none.
std::string GroupRelative(const std::string& group) {
  std::string rel = group;
  for (char& c : rel)
    if (c == '\\') c = '/';
  while (rel.compare(0, 2, "./") == 0) rel = rel.substr(2);
  if (rel == ".") rel.clear();
  while (!rel.empty() && rel.back() == '/') rel.pop_back();
  return rel;
}

// The programs group "Inicio" holds what starts at log-on.
bool IsStartupGroup(const std::string& rel, bool programs) {
  return programs && win1252::EqualsNoCase(rel, "Inicio");
}

// The native folder of a group: the menu's base folder and the group below
// it, or the log-on folder.
std::string GroupFolder(const std::string& group, bool programs, bool allUsers) {
  const std::string rel = GroupRelative(group);
  std::string base;
  if (IsStartupGroup(rel, programs)) {
    shelldirs::NativeFolder(allUsers ? 24 : 7, base);
    return base;
  }
  shelldirs::NativeFolder(programs ? (allUsers ? 23 : 2) : (allUsers ? 22 : 11), base);
  // A folder the desktop does not give is no base: "", which names no file.
  return rel.empty() ? base : ospath::JoinNative(base, win1252::ToUtf8(rel));
}

// The menu category of a group's launchers: "X-Ostrevo-" and the group in
// letters, digits and "-".
std::string GroupCategory(const std::string& rel) {
  std::string token;
  for (unsigned char c : rel) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    token += plain ? static_cast<char>(c) : '-';
  }
  return "X-Ostrevo-" + token;
}

std::string XmlText(const std::string& utf8) {
  std::string r;
  for (char c : utf8) {
    if (c == '&')
      r += "&amp;";
    else if (c == '<')
      r += "&lt;";
    else if (c == '>')
      r += "&gt;";
    else
      r += c;
  }
  return r;
}

// The group as a sub-menu of the applications menu: a merged menu file
// that takes the group's category, and the sub-menu's name.
bool WriteGroupMenu(const std::string& rel, bool allUsers) {
  const std::string category = GroupCategory(rel);
  const std::string id = win1252::Lower(category);
  const std::string name = win1252::ToUtf8(rel);
  const std::string menus =
      (allUsers ? shelldirs::SystemConfig() : shelldirs::ConfigHome()) + "/menus/applications-merged";
  const std::string dirs =
      (allUsers ? shelldirs::SystemData() : shelldirs::DataHome()) + "/desktop-directories";
  std::error_code ec;
  fs::create_directories(menus, ec);
  fs::create_directories(dirs, ec);
  const std::string directory =
      "[Desktop Entry]\nType=Directory\nName=" + desktoprec::KeyFileValue(name) + "\n";
  const std::string menu = "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" + XmlText(name) +
                           "</Name>\n    <Directory>" + id +
                           ".directory</Directory>\n    <Include>\n      <Category>" + category +
                           "</Category>\n    </Include>\n  </Menu>\n</Menu>\n";
  return osfile::WriteAtomicNative(ospath::JoinNative(dirs, id + ".directory"), directory) &&
         osfile::WriteAtomicNative(ospath::JoinNative(menus, id + ".menu"), menu);
}

// The launcher of a target: a program found under that name (".exe" or
// not) runs directly, any other file opens with its associated program.
DesktopLauncher LauncherFor(const std::string& target, const std::string& arguments,
                            const std::string& name) {
  DesktopLauncher l;
  l.name = win1252::ToUtf8(name);
  std::error_code ec;
  const std::string program = ui::ResolveProgram(target);
  std::string native = program.empty() ? ospath::Native(target) : program;
  if (!native.empty()) native = fs::absolute(native, ec).lexically_normal().string();
  if (!program.empty() || !fs::is_regular_file(native, ec)) {
    l.exec.push_back(native);
    for (const auto& a : ui::SplitCommandLine(arguments)) l.exec.push_back(win1252::ToUtf8(a));
  } else {
    l.exec = {"xdg-open", native};
  }
  l.workDir = fs::path(native).parent_path().string();
  return l;
}

std::string LauncherFile(const std::string& folder, const std::string& name) {
  std::string file = win1252::ToUtf8(name);
  for (char& c : file)
    if (c == '/' || c == '\\') c = '_';
  return ospath::JoinNative(folder, file + ".desktop");
}

// Desktops start only launchers marked executable.
bool WriteLauncher(const std::string& nativeFile, const DesktopLauncher& l) {
  const auto text = FormatLauncher(l);
  if (!text || nativeFile.empty()) return false;
  std::error_code ec;
  fs::create_directories(fs::path(nativeFile).parent_path(), ec);
  if (!osfile::WriteAtomicNative(nativeFile, *text)) return false;
  ::chmod(nativeFile.c_str(), 0755);
  return true;
}

}  // namespace

int32_t fCreateShellLink(const std::string& group, const std::string& ShortCutName,
                         const std::string& FileNameWithPath, const std::string& Arguments,
                         int32_t privateFlag, const std::string& parentToken) {
  if (ShortCutName.empty() || FileNameWithPath.empty()) return 0;
  const bool programs = parentToken != "$(Start Menu)";
  DesktopLauncher l = LauncherFor(FileNameWithPath, Arguments, ShortCutName);
  if (l.exec.empty() || l.exec[0].empty()) return 0;
  const std::string rel = GroupRelative(group);
  const bool menuGroup = !rel.empty() && !IsStartupGroup(rel, programs);
  if (menuGroup) l.categories = GroupCategory(rel) + ";";
  auto write = [&](bool allUsers) {
    if (!WriteLauncher(LauncherFile(GroupFolder(group, programs, allUsers), ShortCutName), l)) return false;
    if (menuGroup) WriteGroupMenu(rel, allUsers);
    return true;
  };
  // A user who may not write the all-users menu gets the shortcut in the
  // own menu rather than none.
  if (write(privateFlag == 0) || (privateFlag == 0 && write(false))) return 1;
  return 0;
}

bool SpecialFolders::Win_CreateShortCutSTKit(std::string& ProgramsFolderName,
                                             const std::string& FileNameWithPath,
                                             const std::string& Arguments, const std::string& ShortCutName,
                                             bool& AllUsers, bool ProgramsTrue_StartMenuFalse) {
  if (Win_Version() == 1 && AllUsers) AllUsers = false;
  const std::string token = ProgramsTrue_StartMenuFalse ? "$(Programs)" : "$(Start Menu)";

  if (ProgramsFolderName.empty()) {
    ProgramsFolderName = ".";
  } else if (ProgramsFolderName[0] != '.') {
    const bool backslashSecond = ProgramsFolderName.size() > 1 && ProgramsFolderName[1] == '\\';
    ProgramsFolderName = (backslashSecond ? "." : ".\\") + ProgramsFolderName;
  }

  AddsFile::Disk_CrearRutaDirectorios(
      ospath::SuiteForm(GroupFolder(ProgramsFolderName, ProgramsTrue_StartMenuFalse, AllUsers)));
  pump::ProcessEvents();
  const int32_t made = fCreateShellLink(ProgramsFolderName, ShortCutName, FileNameWithPath, Arguments,
                                        AllUsers ? 0 : 1, token);
  pump::ProcessEvents();
  return made != 0;
}

bool SpecialFolders::Win_CreateShortCut(QWidget* Form, const std::string& FileToLinkWithPath,
                                        std::string& TargetPath, const std::string& ShortCutName) {
  const bool hadCursor = Form && Form->testAttribute(Qt::WA_SetCursor);
  const QCursor oldCursor = Form ? Form->cursor() : QCursor();
  if (Form) Form->setCursor(Qt::WaitCursor);
  pump::ProcessEvents();

  bool ok = true;
  if (TargetPath.empty() || TargetPath.back() != '\\') TargetPath += '\\';
  const std::string native = ospath::Native(FileToLinkWithPath);
  std::error_code ec;
  // "X.exe" may lie here as the program "X".
  if (!native.empty() && (fs::exists(native, ec) || !ui::ResolveProgram(FileToLinkWithPath).empty())) {
    AddsFile::Disk_CrearRutaDirectorios(TargetPath);
    std::string folder = ospath::Native(TargetPath);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) {
      ok = false;
    } else {
      // An existing shortcut of that name stays, as a move without
      // overwriting would leave it.
      const std::string file = LauncherFile(folder, ShortCutName);
      if (!fs::exists(file, ec)) WriteLauncher(file, LauncherFor(FileToLinkWithPath, "", ShortCutName));
    }
  }

  if (Form) {
    if (hadCursor)
      Form->setCursor(oldCursor);
    else
      Form->unsetCursor();
  }
  return ok;
}
