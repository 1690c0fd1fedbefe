// wnPrincipal: the window, its controls and the members the other parts
// of the agent share.
#include "apps/network_agent/agent/wn_principal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include "apps/network_agent/agent/other_copy.h"
#include "apps/network_agent/agent/tray_pictures.h"
#include "apps/network_agent/net/net.h"
#include "apps/network_agent/updates/agent_actions.h"
#include "apps/network_agent/updates/agent_files.h"
#include "core/files/os_path.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/input_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/base/window_action.h"
#include "ui_helpers/forms/form.h"

namespace {

using ui::Q;

// The form's places, in pixels at 96 dpi.
constexpr double kTwips = 15;
void Place(QWidget* w, int left, int top, int width, int height) {
  ui::PlaceTwips(w, left * kTwips, top * kTwips, width * kTwips, height * kTwips);
}
using ui::S;

// As long as a restore may take: its unpacking's bound and the placing.
constexpr std::chrono::minutes kRestoreWait{3};

wnPrincipal::Services DefaultServices(QWidget* owner, const std::string& folder) {
  wnPrincipal::Services s;
  s.AppKill = [](const std::string& program) {
    std::string tools = ".\\Resources";
    Adds::App_Kill(program, tools);
  };
  s.IsRunning = [](const std::string& title) { return Adds::App_IsRunningForNT(title); };
  s.OtherCopyRunning = [] { return OtherCopyOfThisProgram(); };
  s.RestoreEnded = [folder] { return WaitForRestoreToEnd(ospath::Native(folder), kRestoreWait); };
  s.Ping = [](const std::string& host) {
    bool reachable = false;
    ui::BestEffort("Ping " + host, [&] { reachable = Net::Shared().DoPing(host); });
    return reachable;
  };
  s.InputBox = [owner](const std::string& title, const std::string& prompt,
                       const std::string& proposed) -> std::optional<std::string> {
    return ui::InputBox(owner, prompt, title, proposed);
  };
  s.Quit = [] { QCoreApplication::exit(0); };
  s.TrayHost = [] { return wnPrincipal::TrayHostOnDesktop(); };
  return s;
}

}  // namespace

wnPrincipal::wnPrincipal(std::string programFolder, QWidget* parent)
    : QWidget(parent), folder_(std::move(programFolder)) {
  while (folder_.size() > 1 && (folder_.back() == '\\' || folder_.back() == '/')) folder_.pop_back();
  services_ = DefaultServices(this, folder_);
  setObjectName("wnPrincipal");
  BuildControls();
  BuildTrayMenu();
  // The end of the desktop session ends the agent as its own menu does.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::commitDataRequest, this, [this] {
      if (!ended_) Form_Unload();
    });
}

wnPrincipal::~wnPrincipal() {
  // The tray icon's owner is one of our pictures.
  ui::BestEffort("Quitar el icono de la bandeja", [] { Adds::Shared().Win_SysTrayRemove(); });
}

void wnPrincipal::BuildControls() {
  setWindowTitle("Quorvin");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  // The form measures 459 by 143 pixels at 96 dpi, 15 twips a pixel: its
  // places go through the screen's dots per inch.
  ui::FixClientSizeTwips(this, 459 * kTwips, 143 * kTwips);
  setProperty("BorderStyle", 1);

  FrameAcciones = new QGroupBox(Q(win1252::FromUtf8("Acciones:")), this);
  FrameAcciones->setObjectName("FrameAcciones");
  Place(FrameAcciones, 0, 0, 229, 143);
  Accion_Combo = new QComboBox(FrameAcciones);
  Accion_Combo->setObjectName("Accion_Combo");
  Accion_Combo->setEditable(false);
  Place(Accion_Combo, 8, 24, 213, 24);
  cmdAccion = new QPushButton("&Realizar", FrameAcciones);
  cmdAccion->setObjectName("cmdAccion");
  Place(cmdAccion, 8, 56, 213, 28);
  connect(cmdAccion, &QPushButton::clicked, this, [this] { cmdAccion_Click(); });
  LabelAvance = new QLabel(FrameAcciones);
  LabelAvance->setObjectName("LabelAvance");
  Place(LabelAvance, 8, 92, 213, 44);
  LabelAvance->setWordWrap(true);
  // A result too long for its lines is whole in the label's tooltip
  // (agentui::SetCaption); the window is often not the active one, shown
  // from the tray or with no window manager to activate it.
  setAttribute(Qt::WA_AlwaysShowToolTips);

  FrameEstado = new QGroupBox("Estado:", this);
  FrameEstado->setObjectName("FrameEstado");
  Place(FrameEstado, 230, 0, 229, 143);
  CheckModoPC = new QCheckBox("Servidor", FrameEstado);
  CheckModoPC->setObjectName("CheckModoPC");
  CheckModoPC->setLayoutDirection(Qt::RightToLeft);  // its text to the left of the box
  // In the frame's upper right corner, under its border.
  Place(CheckModoPC, 129, 8, 92, 14);
  connect(CheckModoPC, &QCheckBox::clicked, this, [this] { CheckModoPC_Click(); });
  ListaDestinos = new QListWidget(FrameEstado);
  ListaDestinos->setObjectName("ListaDestinos");
  Place(ListaDestinos, 8, 22, 213, 56);
  Recomendacion = new QPlainTextEdit(FrameEstado);
  Recomendacion->setObjectName("Recomendacion");
  Recomendacion->setReadOnly(true);
  Recomendacion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A right click anywhere on the window opens the agent's menu, this box
  // included.
  Recomendacion->setContextMenuPolicy(Qt::NoContextMenu);
  Place(Recomendacion, 8, 82, 213, 54);

  // Outside the visible area: the tray pictures and the hidden status line.
  for (int i = 0; i < 6; ++i) {
    Pics[i] = new QLabel(this);
    Pics[i]->setObjectName(QString("Pics_%1").arg(i));
    Pics[i]->setProperty("Index", i);
    Pics[i]->setPixmap(DrawTrayPicture(i));
    Place(Pics[i], 470 + i * 36, 0, 32, 32);
    Pics[i]->hide();  // never seen: they hold the tray's pictures
  }
  // The tray messages come as button-less mouse moves over picture 0.
  Pics[0]->setMouseTracking(true);
  Pics[0]->installEventFilter(this);
  setWindowIcon(QIcon(Pics[0]->pixmap()));
  LabelStatus = new QLabel("Label1", this);
  LabelStatus->setObjectName("LabelStatus");
  Place(LabelStatus, 470, 40, 200, 20);
  LabelStatus->hide();

  // Centred on the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  TimerScan = new QTimer(this);
  TimerScan->setObjectName("TimerScan");
  TimerScan->setInterval(1000);
  connect(TimerScan, &QTimer::timeout, this, [this] { TimerScan_Timer(); });
}

void wnPrincipal::FillActionList() {
  // The same rows the action button reads back.
  Accion_Combo->clear();
  for (const std::string& row : AgentActions::ActionRows()) Accion_Combo->addItem(Q(row));
}

std::string wnPrincipal::IniFile() const { return updates::QuorvinIni(folder_); }

std::string wnPrincipal::Machine() const { return Adds::NET_CurrentMachineName(); }

bool wnPrincipal::IsServerPC() const { return CheckModoPC->isChecked(); }

void wnPrincipal::StopTimers() {
  TimerScan->stop();
  if (board_.StopTimer) board_.StopTimer();
}

void wnPrincipal::StartTimers() {
  // The monitor puts the tray icon back on every PC; the delay board runs
  // only on a server PC.
  TimerScan->start();
  if (IsServerPC() && board_.StartTimer) board_.StartTimer();
}

bool wnPrincipal::TrayHostOnDesktop() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool wnPrincipal::TrayHostPresent() const { return !services_.TrayHost || services_.TrayHost(); }

std::string wnPrincipal::Caption() const {
  return S(property("Tag").toString()) + (noTray_ ? win1252::FromUtf8(kNoTrayNote) : "");
}

void wnPrincipal::CheckTrayHost() {
  // Once added, the icon follows its host by itself (a restarted panel
  // takes it again); without a host it is nowhere.
  const bool shown = TrayHostPresent();
  if (shown != noTray_) return;
  noTray_ = !shown;
  if (noTray_) {
    // Mapped afresh as a normal window: without a window manager nothing
    // else clears the minimised state the start-up gave it.
    if (isMinimized()) hide();
    setWindowState(Qt::WindowNoState);
    show();
    raise();
    activateWindow();
  }
  setWindowTitle(Q(Caption()));
}

std::string wnPrincipal::VersionCaption() const {
  const QStringList parts = QCoreApplication::applicationVersion().split('.');
  const QString major = parts.size() > 0 && !parts[0].isEmpty() ? parts[0] : "1";
  const QString minor = parts.size() > 1 ? parts[1] : "0";
  return "Quorvin v" + S(major) + "." + S(minor) + ":" + std::to_string(ui::ProgramRevision());
}

void wnPrincipal::cmdAccion_Click() {
  if (!actions_.cmdAccion_Click) return;
  ++actionsStarted_;
  // It also runs unattended (the automatic update): a failure is logged,
  // never shown.
  ui::BestEffort("Realizar", actions_.cmdAccion_Click);
}

void wnPrincipal::RunStep(const std::function<void()>& step) {
  // Every step of the agent is on its own: a failing one is logged and
  // passed over.
  ui::BestEffort("Quorvin", step);
}
