#pragma once
// wnPrincipal: the network agent's main window and start object.  Its
// start-up (Form_Load) sets up the program folder, the tray icon, the PC's
// role and the list of watched company servers; after it the agent lives
// in the one-second monitor TimerScan and, on a server PC, the delay
// board's timer.  Shut-down ends the company-exchange program and every
// other copy of the agent.
//
// The window's controls are child widgets named as the agent's code names
// them (Accion_Combo, cmdAccion, LabelAvance, LabelStatus, CheckModoPC,
// ListaDestinos, Recomendacion, Pics_0 ... Pics_5, TimerScan, mnuPopUp).
// Texts are Windows-1252 bytes, as everywhere in the suite.
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/network_agent/agent/dyn_ip_server.h"
#include "comms/network/socket_xctl.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class wnPrincipal : public QWidget {
  Q_OBJECT

 public:
  // What the window reaches outside itself, replaceable by tests.  The
  // defaults are the real services.
  struct Services {
    // Asks the process-ending service to end every running program of that
    // file name ("Quorvin.exe"), this copy excepted.
    std::function<void(const std::string& program)> AppKill;
    // True when a top-level window has that title (or window class).
    std::function<bool(const std::string& title)> IsRunning;
    // True when another copy of this program runs for this user.
    std::function<bool()> OtherCopyRunning;
    // Waits, at most as long as a restore may take, while one runs in the
    // program folder: ending the copy that runs it would cut it short.
    // True when none runs.
    std::function<bool()> RestoreEnded;
    // True when the host answers a ping.
    std::function<bool(const std::string& host)> Ping;
    // The one-line input box (the programs' own by default, which gives ""
    // when cancelled).
    std::function<std::optional<std::string>(const std::string& title, const std::string& prompt,
                                             const std::string& proposed)>
        InputBox;
    // Ends the program's event loop.
    std::function<void()> Quit;
    // True while a notification-area host is on the desktop (TrayHostOnDesktop
    // by default).
    std::function<bool()> TrayHost;
  };

  // The delay board as this window drives it.  Empty functions do nothing;
  // the program fills them with the board's own members.
  struct DelayBoardLink {
    std::function<void()> Load;                                  // creates it, hidden
    std::function<void(const std::string& minutes)> QueryEvery;  // the pop-up interval
    std::function<void()> StartTimer;
    std::function<void()> StopTimer;
    std::function<void()> ClearLastScan;  // pops it up at its next tick
  };

  // The installation actions and transfers (update server) as this window
  // drives them.  Empty functions do nothing: no file is fetched and no
  // action runs.
  struct ActionsLink {
    std::function<void()> CreateFileTransfer;
    std::function<void()> cmdAccion_Click;
    std::function<bool(const std::string& Empresa, const std::string& PCName, const std::string& Group,
                       const std::string& FileName, bool ForceDownload)>
        UpdateIfIsPossible;
    // Why the last UpdateIfIsPossible failed, in Spanish.
    std::function<std::string()> LastFailure;
  };

  // The program folder is a suite path (the executable's folder by default).
  // `programFolder`: the suite folder, the agent's own (suite form).
  explicit wnPrincipal(std::string programFolder, QWidget* parent = nullptr);
  ~wnPrincipal() override;

  Services& services() { return services_; }
  DelayBoardLink& delayBoard() { return board_; }
  ActionsLink& actions() { return actions_; }

  // --- Start-up, role and shut-down ---------------------------------------
  // The start-up sequence; false when this copy ended during it (another
  // copy was running and the user chose to close this one, or the program
  // was closed from the tray menu while start-up waited).
  bool Form_Load();
  // The shut-down sequence (the window's unload, "Cerrar el programa").
  void Form_Unload();
  void CheckModoPC_Click();
  bool Ended() const { return ended_; }

  // --- Company-server list ---------------------------------------------------
  void UpdateSources();
  void LoadServerList();
  // Entry i (from 1) is element i - 1, shown in row i - 1 of ListaDestinos.
  std::vector<DynIPServer> DynIPList;

  // --- Monitor -----------------------------------------------------------
  void TimerScan_Timer();
  bool ScanBusy = false;
  std::string LastDelaysText;
  // Seconds a V1 keepalive and a delays upload wait for their answer.
  int KeepAliveTimeOut = 60;
  // The tray picture shown now (0 to 5).
  int TrayPicture() const { return trayPicture_; }

  // --- Tray menu ---------------------------------------------------------
  // A mouse event on the tray icon: the owner picture's mouse move at x
  // twips, with the screen's twips per pixel.
  void Pics_MouseMove(double xTwips, double twipsPerPixel);
  void ShowTrayMenu();
  void mnuEmergente_Click(int Index);
  void mnuChat_Click(int Index);

  // --- Members the actions and transfers use --------------------------------
  std::string RemoteServerReg;
  // The command line after the program name, as given.
  std::string CommandLine;
  bool actualizacion_automatica() const { return automaticUpdate_; }
  void actualizacion_automatica(bool v) { automaticUpdate_ = v; }
  // The socket control of the actions and the update client.
  SocketXCtl SocketXCli;
  // The monitor's own, for its keepalives and delays uploads: their waits
  // let an action start under them, and one control carries one request
  // at a time, so the action's requests must not cut them off.
  SocketXCtl SocketXScan;
  const std::string& ProgramFolder() const { return folder_; }
  // The program folder's Quorvin.ini.
  std::string IniFile() const;
  bool IsServerPC() const;
  // Stops the monitor and the delay board's timer; StartTimers starts the
  // monitor again, and the board's timer on a server PC.
  void StopTimers();
  void StartTimers();
  // "Quorvin v1.0:27".
  std::string VersionCaption() const;
  // The caption: the window's tag, and the note below while the agent has
  // no tray icon.
  std::string Caption() const;
  static constexpr const char* kNoTrayNote = " - sin bandeja: menú con clic derecho";
  // Whether the desktop has a notification-area host now.
  static bool TrayHostOnDesktop();
  // True while no notification-area host shows the tray icon: the window is
  // then the agent's only way in, so it is shown and not hidden.
  bool NoTrayHost() const { return noTray_; }
  void cmdAccion_Click();

  // Controls.
  QComboBox* Accion_Combo = nullptr;
  QPushButton* cmdAccion = nullptr;
  QLabel* LabelAvance = nullptr;
  QLabel* LabelStatus = nullptr;
  QCheckBox* CheckModoPC = nullptr;
  QListWidget* ListaDestinos = nullptr;
  QPlainTextEdit* Recomendacion = nullptr;
  std::array<QLabel*, 6> Pics{};
  QTimer* TimerScan = nullptr;
  QMenu* mnuPopUp = nullptr;
  QMenu* mnuChat = nullptr;
  QGroupBox* FrameAcciones = nullptr;
  QGroupBox* FrameEstado = nullptr;

  // The update server when the command line names none: the host of the
  // setting "Servidor de actualizaciones" (section "Actualizacion" of
  // Quorvin.ini, read only; this host when missing) and the port 9740.
  static constexpr const char* kDefaultServerHost = "127.0.0.1";
  static constexpr const char* kUpdateServerPort = "9740";
  std::string DefaultUpdateServer() const;
  // The text every company server writes into its keepalive answer.
  static constexpr const char* kKeepAliveSignature = "OSTREVO-DYNIPOK";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The tray menu opens on the window too, for desktops without a tray.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void BuildControls();
  void BuildTrayMenu();
  void FillActionList();
  void AskAlias(const std::string& machine);
  // Finishes or undoes a restore that an ended agent left half-way, and
  // says which.
  void RecoverCutRestores();
  void RunStep(const std::function<void()>& step);
  // Follows the tray host: the window shows itself when the icon has no
  // host, and the caption says why.
  void CheckTrayHost();
  bool TrayHostPresent() const;
  void ToggleVisible(bool restoreNormal);
  void KeepExchangeRunning();
  bool ExchangeIsTrusted(const std::string& native);
  // Logs why the exchange program is not started, once for each reason.
  void ExchangeRefused(const std::string& refusal);
  // False when the check counts neither way: an action started while it
  // waited, so the entry keeps its state and stays due.
  bool CheckEntry(DynIPServer& entry, int row);
  // `checked`: the entries checked in this run, by index.
  void UploadDelays(const std::vector<bool>& checked);
  std::string Machine() const;

  std::string folder_;
  Services services_;
  DelayBoardLink board_;
  ActionsLink actions_;
  bool automaticUpdate_ = false;
  bool ended_ = false;
  bool noTray_ = false;
  int trayPicture_ = 0;
  // Actions started so far (cmdAccion_Click, the unattended update too).
  int actionsStarted_ = 0;
  // Why the company-exchange program was last refused ("" when it was not).
  std::string exchangeRefusal_;
};
