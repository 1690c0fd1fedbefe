#pragma once
// AddsProcess: starting, finding, embedding and ending programs, and other
// programs' windows.  A window handle is an X11 window id (0 for none).
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class AddsProcess {
 public:
  using WindowHandle = std::uint32_t;

  // --- Starting, finding, embedding and ending programs --------------------
  // The command line is split into an argument list here (quotes group);
  // no shell sees it.  Blocks without serving the windows.
  static bool Win_RunAppAndWait(const std::string& AppExeAndPath, int WinStyle);
  static bool Win_RunAppAndWait(const std::string& AppExeAndPath, int WinStyle,
                                std::string& TimeOutInSeconds);
  static bool Win_ProcessList(QWidget* DestListBox, bool WithModules, const std::string& TextFilter);
  static bool App_IsRunningForNT(const std::string& NombreAplicacion);
  static bool App_Close2(const std::string& NombreAplicacion);
  // Gives an embedded window back (no name given).
  bool App_EmbedOtherApp();
  bool App_EmbedOtherApp(std::string& EmbedAppNameOrHwnd, QWidget* picEmbed);
  bool App_EmbedOtherApp(std::string& EmbedAppNameOrHwnd, QWidget* picEmbed,
                         std::string& OtroHwndDestinoOrHwnd);
  WindowHandle App_EmbeddedHwnd() const { return embeddedHwnd_; }
  static bool INET_OpenURL(QWidget* ParentForm, const std::string& TheURL, bool Maximized = false,
                           bool Hide = false);
  static std::string App_Arguments(int Position);
  static std::string App_Arguments(int Position, std::string& Separator);
  static std::string App_Arguments(int Position, std::string& Separator, const std::string& SourceString);
  static bool App_Close(std::string& NombreAplicacion);
  // Ends the running processes of this user whose executable is that file
  // ("X.exe" or "X"), this process excepted.  No outside tool is started;
  // UtilPath only gets its final "\".
  static void App_Kill(const std::string& EjecutableAplicacion);
  static void App_Kill(const std::string& EjecutableAplicacion, std::string& UtilPath);
  static bool App_ListTasks(QWidget* ListBox, bool OnlyVisibleTasks = false);
  static std::optional<std::string> APP_RunAndCaptureOutput(const std::string& CommandLineToRun,
                                                            bool WindowVisible = false);
  bool App_CheckIfIsRunningAndActivateThis(const std::string& AppTitle);
  bool App_CheckIfIsRunningAndActivateThis(const std::string& AppTitle, int& MaxCantidadAppsAbiertas);

  // --- Other programs' windows ---------------------------------------------
  void AnotherApp_ClickButton();
  WindowHandle AnotherApp_hWnd() const { return anotherHwnd_; }
  void AnotherApp_hWnd(WindowHandle h) { anotherHwnd_ = h; }
  bool AnotherApp_Close();
  std::string AnotherApp_Caption();
  void AnotherApp_Caption(const std::string& New_Caption);
  std::string AnotherApp_Text();
  void AnotherApp_Text(const std::string& New_Text);
  int AnotherApp_WindowState();
  void AnotherApp_WindowState(int New_WindowState);
  long AnotherApp_Left();
  void AnotherApp_Left(long New_Left);
  long AnotherApp_Top();
  void AnotherApp_Top(long New_Top);
  long AnotherApp_Width();
  void AnotherApp_Width(long New_Width);
  long AnotherApp_Height();
  void AnotherApp_Height(long New_Height);
  void AnotherApp_OnTop(bool New_OnTop);
  void AnotherApp_Visible(bool New_Visible);
  void AnotherApp_Move(long left, std::optional<long> top = std::nullopt,
                       std::optional<long> Width = std::nullopt, std::optional<long> Height = std::nullopt);
  bool AnotherApp_ListAllControls(const std::string& AppName);
  void AnotherApp_ListChilds(WindowHandle sHwnd);
  std::optional<std::string> AnotherApp_FindInternalHwnd(const std::string& AppName,
                                                         const std::string& ControlName = "",
                                                         const std::string& ControlContent = "");
  bool AnotherApp_WindowSPY();
  std::vector<std::string> AnotherApp_ListAllControlsResult;
  std::vector<std::string> AnotherApp_WindowSpyResult;

 private:
  bool EmbedInto(WindowHandle window, QWidget* picEmbed, std::optional<WindowHandle> otherParent);
  void ReleaseEmbedded();

  WindowHandle embeddedHwnd_ = 0;
  QPointer<QWidget> embedContainer_;
  WindowHandle anotherHwnd_ = 0;
  WindowHandle spyLast_ = 0;
};
