#pragma once
// SpecialFolders: the desktop's shell folders of this user and of all
// users, looked up once when the object is made, and the two ways of making
// a shortcut.  Folders follow the freedesktop layout: the user's own
// folders (xdg-user-dirs), $HOME, $XDG_* and the temporary folder; the
// all-users folders are the first entries of $XDG_DATA_DIRS and
// $XDG_CONFIG_DIRS.  A shortcut is a desktop entry (".desktop" launcher).
//
// Folder numbers are the shell's (16 the desktop, 23 the all-users
// programs menu ...).  Paths are suite texts with "\" separators and no
// final "\".  Failures reach the caller through Error, never as exceptions.
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

class SpecialFolders {
 public:
  SpecialFolders();

  // The agent's shared object, made on first use.
  static SpecialFolders& Shared();

  const std::string& ProgramFiles() const { return programFiles_; }
  const std::string& CommonFavorites() const { return commonFavorites_; }
  const std::string& ApplicationData() const { return applicationData_; }
  const std::string& AlternateStartUp() const { return alternateStartUp_; }
  const std::string& CommonAlternateStartUp() const { return commonAlternateStartUp_; }
  const std::string& History() const { return history_; }
  const std::string& InternetCache() const { return internetCache_; }
  const std::string& CommonDesktop() const { return commonDesktop_; }
  const std::string& CommonStartUp() const { return commonStartUp_; }
  const std::string& StartMenuPrograms() const { return startMenuPrograms_; }
  const std::string& CommonStartMenuPrograms() const { return commonStartMenuPrograms_; }
  const std::string& CommonStartMenu() const { return commonStartMenu_; }
  const std::string& WindowsTemporary() const { return windowsTemporary_; }
  const std::string& WindowsSystem() const { return windowsSystem_; }
  const std::string& Windows() const { return windows_; }
  const std::string& Cookies() const { return cookies_; }
  const std::string& Templates() const { return templates_; }
  const std::string& StartMenu() const { return startMenu_; }
  const std::string& SendTo() const { return sendTo_; }
  const std::string& RecentDocuments() const { return recentDocuments_; }
  const std::string& StartUp() const { return startUp_; }
  const std::string& Favorites() const { return favorites_; }
  const std::string& Documents() const { return documents_; }
  const std::string& Desktop() const { return desktop_; }

  // The folder of that number; "" after an Error (a number we do not know,
  // or a folder that has no place in the file system here).
  std::string GetFolderLocation(int32_t lFolder);

  // Makes a launcher named ShortCutName in the folder TargetPath (which
  // gets its final "\" in the caller's variable) that opens
  // FileToLinkWithPath; an existing launcher of that name is kept.  Form
  // shows the hourglass meanwhile.  True unless a step failed outright; a
  // missing file makes no launcher and is no failure.
  bool Win_CreateShortCut(QWidget* Form, const std::string& FileToLinkWithPath, std::string& TargetPath,
                          const std::string& ShortCutName);

  // Makes the launcher ShortCutName for FileNameWithPath with Arguments in
  // the group ProgramsFolderName of the programs menu (true) or the start
  // menu itself (false), for all users or this user.  The group is
  // normalised in the caller's variable ("Grupo" -> ".\Grupo"); AllUsers
  // reads false afterwards on a platform without common groups.  The group
  // "Inicio" of the programs menu is the programs started at log-on.  True
  // when the launcher was written.
  bool Win_CreateShortCutSTKit(std::string& ProgramsFolderName, const std::string& FileNameWithPath,
                               const std::string& Arguments, const std::string& ShortCutName, bool& AllUsers,
                               bool ProgramsTrue_StartMenuFalse);

  // The platform id: 1 for the old single-user family, 2 here.
  int32_t Win_Version() const;

  // Error(ErrorCode, ErrorDescription, Source).  Set after the object is
  // made, so the initializer's errors reach nobody.
  std::function<void(int32_t, const std::string&, const std::string&)> Error;

 private:
  // The message text of a system error code, line end included.
  static std::string LastErrorText(int code);
  void RaiseError(int32_t code, const std::string& text, const std::string& source);

  std::string programFiles_, commonFavorites_, applicationData_, alternateStartUp_, commonAlternateStartUp_,
      history_, internetCache_, commonDesktop_, commonStartUp_, startMenuPrograms_, commonStartMenuPrograms_,
      commonStartMenu_, windowsTemporary_, windowsSystem_, windows_, cookies_, templates_, startMenu_,
      sendTo_, recentDocuments_, startUp_, favorites_, documents_, desktop_;
};

// Our own stand-in for the setup toolkit's link maker: writes the launcher
// ShortCutName for FileNameWithPath (with Arguments) into the group folder
// of the parent token "$(Programs)" or "$(Start Menu)", for this user
// (privateFlag != 0) or all users.  Non-zero when the launcher was written.
int32_t fCreateShellLink(const std::string& group, const std::string& ShortCutName,
                         const std::string& FileNameWithPath, const std::string& Arguments,
                         int32_t privateFlag, const std::string& parentToken);
