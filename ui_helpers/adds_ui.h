#pragma once
// AddsUi: the window part of the utility class Adds: system menu and about
// lines, window positions, the folder dialog and component registration,
// text, list and combo box helpers, starting, finding, embedding and ending
// programs, other programs' windows (X11) and system information.
//
// Forms and controls are Qt widgets.  A window handle is an X11 window id
// (0 for none); without an X server every lookup finds nothing.  Texts are
// Windows-1252 bytes, as everywhere in the suite.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui_helpers/ui_grid.h"
#include "ui_helpers/ui_shape.h"
#include "ui_helpers/ui_sound.h"
#include "ui_helpers/ui_surfaces.h"
#include "ui_helpers/ui_tray.h"

class AddsUi : public AddsTray, public AddsGrid, public AddsSound, public AddsShape, public AddsFileUi {
 public:
  using WindowHandle = std::uint32_t;

  AddsUi() = default;
  virtual ~AddsUi() = default;
  AddsUi(const AddsUi&) = delete;
  AddsUi& operator=(const AddsUi&) = delete;

  // --- System menu, about lines, crash box ---------------------------------
  // Removes the item at the 0-based position of the window's system menu
  // (ui::SystemMenu).  Removing "Cerrar" also drops the title bar's close
  // button and refuses the window manager's close request.
  static bool Form_RemoveMenu(QWidget* frm, int NumMenu);
  static bool Zentarro_AgregarAboutEnMenu(QWidget* frm, const std::string& ParaEmpresa = "");
  static bool APP_AcercaDe(QWidget* Form = nullptr, const std::string& AppTitle = "",
                           const std::string& AppDescription = "", const std::string& Icon = "");
  // Outside development mode: a fault while ending closes the program
  // without a report box.  Linux shows none; the mode is only recorded.
  void Win_UnloadAppGPFFix();
  static int Win_ErrorMode();
  // Feeds the typed-characters buffer.  The maker's sign is recognised but
  // deliberately opens nothing.
  void Zentarro_Egg(const std::string& CharInput, QWidget* FormEgg);
  const std::string& Zentarro_EggBuffer() const { return eggBuffer_; }

  // --- Window positions and work area --------------------------------------
  static void Form_GrabaPosicion(QWidget* slVentana);
  static void Form_LeePosicion(QWidget* slVentana);
  // An edge of the primary screen's work area (0 left, 1 top, 2 right,
  // 3 bottom); no value for another selector.
  static std::optional<long> Win_AreaLibrePantalla(bool InTwips, int sParam);

  // --- Component registration, folder dialog -------------------------------
  // Only a library named by an absolute path is loaded.
  static bool Win_ActiveXRegistrar(const std::string& Fichero,
                                   bool TrueEsRegistrar_FalseEsDesregistrar = true);
  // The chosen folder (suite text), or no value when cancelled.
  static std::optional<std::string> Win_BrowseDirectoryDialog(QWidget* ParentForm, const std::string& Title,
                                                              const std::string& CurrDir);
  static int Win_BrowseDirectoryCallbackProc(long long hWnd, int uMsg, long long lParam, long long lpData);
  static std::int32_t FARPROC(long long pfn) { return static_cast<std::int32_t>(pfn); }

  // --- Text, list and combo boxes ------------------------------------------
  static void TextBox_GetLineCol(QWidget* hWnd, int nAbsValue, int& nLine, int& nCol);
  static int TextBox_FirstVisibleLine(QWidget* TextBox);
  static int TextBox_CountVisibleLines(QWidget* TextBox);
  static int TextBox_LastVisibleLine(QWidget* TextBox);
  static int TextBox_MaxLines(QWidget* TextBox);
  static std::string TextBox_LineText(QWidget* EditControl, int nLineNumber);
  static void TextBox_SelectLine(QWidget* EditControl, int nLineNumber);
  static int TextBox_Undo(QWidget* TextBox);
  static int TextBox_Cut(QWidget* TextBox);
  static int TextBox_Copy(QWidget* TextBox);
  static int TextBox_Paste(QWidget* TextBox);
  static int TextOrComboBox_LeftMargin(QWidget* TextOrComboBox);
  static void TextOrComboBox_LeftMargin(QWidget* TextOrComboBox, int lMargin);
  static int TextOrComboBox_RightMargin(QWidget* TextOrComboBox);
  static void TextOrComboBox_RightMargin(QWidget* TextOrComboBox, int lMargin);
  static void ComboBox_MuestraLista(QWidget* slCombo, bool slState);
  static void ComboBox_EditEnabled(QWidget* ComboBox, bool EditModeIsEnabled);
  static int ListBox_ListItemBajoMouse(QWidget* Form, QWidget* ListBox, double y);
  static bool ListBox_ListaDebug(QWidget* ListBox, std::string& NewItem, long NewItemData = 0,
                                 bool AgregarFecha = false, int CantidadItems = 10, bool FechaCorta = true);
  static std::optional<std::vector<std::string>> ListBox_SelectedItems(QWidget* ListBox);
  // Tab stops in dialog units, up to the first width not given.
  static void ListBox_SetColumns(QWidget* ListBox, std::vector<int> AnchoColumnas = {});
  static int ListBox_FindText(QWidget* ListBox, const std::string& TextToFind, bool SearchExact = true);
  static void ListBox_File_Save(QWidget* ListBox, const std::string& pFileName);
  static void ListBox_File_Load(QWidget* ListBox, const std::string& pFileName);
  static bool ListBox_Reg_Save(QWidget* ListBox, const std::string& IDList = "");
  static bool ListBox_Reg_Load(QWidget* ListBox, const std::string& IDList = "");
  static bool ListBox_Reg_Delete(QWidget* ListBox, const std::string& IDList = "");
  static void Object_Lock(QWidget* Object, bool Locked);
  static void TextBox_LockDefaultPopupMenu(QWidget* Object, bool state);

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

  // --- System information, desktop, mouse, console, power ------------------
  static void TestTest();
  static void Win_TaskBarVisible(bool pState);
  static void Win_ChangeRes(double iWidth, double iHeight);
  static int Win_Version() { return 2; }
  static bool Win_MinimizeAllWindows(bool state);
  static bool Win_GrabarEscritorioToArchivo(int CaptureType, const std::string& OutputFile);
  static double Mouse_X();
  static void Mouse_X(double New_X);
  static double Mouse_Y();
  static void Mouse_Y(double New_Y);
  static std::string Mouse_WindowOver(double x, double y);
  static int Win_CPUUsage();
  int Win_GetIconFromExe(const std::string& FileName, int PixelsXY = 16);
  void Console_Init();
  void Console_Destroy();
  void Console_Print(const std::string& MsgOut);
  std::string Console_Read();
  static int WIN_ShowMousePointer(bool NewState);
  static bool Font_IsValidSize(QWidget* Form, const std::string& FontName, double NewFontSize);
  // Kilobytes; a wide result, as machines hold more than 2 GB.
  static long long Win_Memoria(int sSolicitud);
  void POWER_Update();
  int POWER_Percent() const { return power_.percent; }
  int POWER_Source() const;
  // The predicted remaining battery time as a fraction of a day.
  double POWER_DurationPredicted() const;
  static void CLSID_Test(const std::string& Text1);

  // The power reading, replaceable by tests.
  struct PowerStatus {
    int lineStatus = 255;  // 0 battery, 1 mains, 255 unknown
    int batteryFlags = 255;
    int percent = 255;  // 0-100, 255 unknown
    long remainingSeconds = -1;
    long fullSeconds = -1;
  };
  using PowerReader = PowerStatus (*)();
  static void SetPowerReader(PowerReader reader);

 private:
  struct PowerEntry {
    std::optional<int> percent;
    int lineStatus = 0;
    long long timeMs = 0;
  };
  bool EmbedInto(WindowHandle window, QWidget* picEmbed, std::optional<WindowHandle> otherParent);
  void ReleaseEmbedded();

  std::string eggBuffer_;
  WindowHandle embeddedHwnd_ = 0;
  QPointer<QWidget> embedContainer_;
  WindowHandle anotherHwnd_ = 0;
  WindowHandle spyLast_ = 0;
  int consoleIn_ = -1, consoleOut_ = -1, consoleErr_ = -1;
  PowerStatus power_;
  PowerEntry powerHistory_[5];
  int iconIndex_ = 0;
};
