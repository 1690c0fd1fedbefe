// Start-up, the PC's role and shut-down of the agent.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <cmath>
#include <filesystem>

#include "apps/network_agent/agent/wn_principal.h"
#include "apps/network_agent/updates/agent_files.h"
#include "apps/network_agent/updates/logic/update_protocol.h"
#include "apps/network_agent/updates/restore_place.h"
#include "core/base/adds_error.h"
#include "core/files/os_path.h"
#include "core/files/shown_path.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/process/process.h"

namespace {

const std::string kCrLf = "\r\n";
// The INI default that means "the key is missing".
const std::string kMissing = "\xB7";
const char* const kDelayKey = "Consulta demora general cada (minutos)";

std::string U(const char* utf8) { return win1252::FromUtf8(utf8); }

// The files a restore names, as the box lists them: "A", "A y B", "A, B y C".
std::string NamesOf(const std::vector<std::string>& natives) {
  std::string out;
  for (size_t i = 0; i < natives.size(); ++i)
    out += (i == 0 ? "" : i + 1 == natives.size() ? " y " : ", ") + ospath::FromNative(natives[i]);
  return out;
}

// Why the system could not read something, as the box says it after a
// word: " (" and the reason ")", or nothing where it told none.
std::string ReadReason(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return U(" (no hay permiso para leerlo)");
    case EIO:
      return U(" (error de entrada/salida del disco)");
    default:
      return "";
  }
}

// What the start says of a restore it could neither finish nor undo, and
// whether a later start may get further.
std::string StuckText(const updates::RecoveredRestore& f) {
  using Cause = updates::RecoveredRestore::Cause;
  const std::string kept = ospath::ShownNativePath(f.aside);
  std::string text =
      U("La última recuperación de la configuración se interrumpió y no pudo completarse ni deshacerse");
  switch (f.cause) {
    case Cause::Unreadable:
      return text + U(": su registro no pudo leerse") + ReadReason(f.error) +
             U(", así que no se ha tocado ningún fichero, y lo que guardó se conserva en ") + kept +
             U(". Quorvin lo intentará de nuevo al iniciarse; mientras tanto no se restaura otra "
               "configuración.");
    case Cause::NotOurs:
      text += U(": su registro está dañado");
      break;
    case Cause::Changed:
      text += U(": el fichero ") + ospath::FromNative(f.changed) + U(" cambió mientras tanto");
      break;
    case Cause::Failed:
    case Cause::None:
      return text + U(". Los ficheros anteriores se conservan en ") + kept +
             U("; Quorvin lo intentará de nuevo al iniciarse.");
  }
  return text + U(". Los ficheros anteriores se conservan en ") + kept +
         U(". Mientras esa carpeta exista no se restaura otra configuración: cuando ya no necesite esos "
           "ficheros, bórrela.");
}

}  // namespace

bool wnPrincipal::Form_Load() {
  Adds& adds = Adds::Shared();
  // The tray menu works from step 9 on, and the questions, the downloads
  // and the automatic update let it run: once "Cerrar el programa" has
  // ended the program, no further step runs.
  auto step = [this](const std::function<void()>& f) {
    if (!ended_) RunStep(f);
  };
  // 7, first half: no Close item.  Done before the window is first shown:
  // dropping the title bar's close button re-maps a shown window, and a
  // window manager can lose a window re-mapped right after its first map.
  step([&] { Adds::Form_RemoveMenu(this, 6); });

  // 1. Shown minimised; without a notification-area host it is the way in
  // to the agent, so it is shown as it is (step 9 says why).
  step([&] {
    if (TrayHostPresent())
      showMinimized();
    else
      showNormal();
  });

  // 2. Another copy already running.
  bool endNow = false;
  step([&] {
    if (!services_.OtherCopyRunning()) return;
    const ui::MsgResult r =
        ui::MessageBox(this,
                       U("Ya hay una copia de Quorvin ejecutándose en este equipo.") + kCrLf +
                           U("Desea cerrarla? (si pulsa negativamente, solo esta copia se cerrará)"),
                       ui::MsgButtons::YesNo, ui::MsgIcon::Question, "", ui::MsgResult::No);
    if (r != ui::MsgResult::Yes) {
      endNow = true;
      return;
    }
    // A copy that is restoring files is ended only once they are whole.
    if (services_.RestoreEnded && !services_.RestoreEnded()) {
      ui::MessageBox(this,
                     U("La otra copia de Quorvin está restaurando ficheros en la carpeta del sistema y no se "
                       "cerrará hasta que termine, para no dejarlos a medias.") +
                         kCrLf + U("Solo esta copia se cerrará; vuelva a abrir Quorvin cuando termine."),
                     ui::MsgButtons::Ok, ui::MsgIcon::Warning);
      endNow = true;
      return;
    }
    services_.AppKill("Quorvin");
  });
  if (endNow) {
    ended_ = true;
    hide();
    RunStep([&] { services_.Quit(); });
    return false;
  }

  // A restore that an ended agent left half-way is made whole, one way or
  // the other, before anything reads the configuration.
  step([&] { RecoverCutRestores(); });

  // 3. The program's folders.
  for (const char* sub : {"resources", "cias", "instalables", "eventos", "soporte"})
    step([&] { Adds::Disk_CrearRutaDirectorios(folder_ + "\\" + sub); });

  // 4. The download control.
  step([&] {
    if (actions_.CreateFileTransfer) actions_.CreateFileTransfer();
  });

  // 5. The action list.
  step([&] { FillActionList(); });

  // 6. The update server: the command line as given, else the built-in
  // one.  A command line that is no host and port would change what every
  // request asks for: it is refused, and the built-in server stays.
  step([&] {
    RemoteServerReg = DefaultUpdateServer();
    if (CommandLine.empty()) return;
    if (updates::IsServerAddress(CommandLine)) {
      RemoteServerReg = CommandLine;
      return;
    }
    ui::MessageBox(
        this,
        U("La dirección del servidor de actualizaciones dada al iniciar Quorvin no es válida: \"") +
            CommandLine + "\"." + kCrLf +
            U("Debe ser un nombre de equipo o una dirección IP, con un puerto opcional de 1 a 65535 "
              "(por ejemplo 10.0.0.5:9740). Se usará ") +
            RemoteServerReg + ".",
        ui::MsgButtons::Ok, ui::MsgIcon::Warning);
  });

  // 7. The about lines (the Close item went before the first show).
  step([&] { Adds::Zentarro_AgregarAboutEnMenu(this, "Ostrevo"); });

  // 8. The version in the caption, copied into the tag.
  step([&] {
    const std::string caption = VersionCaption();
    setWindowTitle(ui::Q(caption));
    setProperty("Tag", ui::Q(caption));
  });

  // 9. The tray icon, owned by picture 0.  Without a host for it the
  // window is shown instead, or nothing would lead to the agent.
  step([&] {
    adds.Win_SysTrayOwnerControl(Pics[0]);
    adds.Win_SysTrayAdd();
  });
  step([&] { CheckTrayHost(); });

  // 10. Quorvin.ini, and an empty server list.
  step([&] {
    adds.INI_SetFileName(IniFile());
    DynIPList.clear();
    ListaDestinos->clear();
  });

  // 11. The role, asked on the first start.
  const std::string machine = Machine();
  std::string role;
  step([&] {
    role = adds.INI_GetString("PCs", machine, kMissing);
    if (role != kMissing) return;
    const ui::MsgResult r =
        ui::MessageBox(this,
                       U("Aún no ha definido que función cumplirá esta PC para Ostrevo.") + kCrLf +
                           U("Presione 'SI' en caso de que opere como Servidor (donde correrán las "
                             "interfaces de compañias), "
                             "o 'NO' en caso contrario."),
                       ui::MsgButtons::YesNo, ui::MsgIcon::Question, "", ui::MsgResult::Yes);
    role = r == ui::MsgResult::Yes ? "servidor" : "cliente";
    adds.INI_PutString("PCs", machine, role);
  });

  // 12. Server: the box checked (which stores the role again).  Client: the
  // chat alias, asked once.
  step([&] {
    if (role == "servidor") {
      CheckModoPC->setChecked(true);
      CheckModoPC_Click();
      return;
    }
    if (adds.INI_GetString("Chat", machine, kMissing) == kMissing) AskAlias(machine);
  });

  // 13. sources.cfg into section "DynIP".
  step([&] { UpdateSources(); });

  // 14. The chat component's registration; only a library named by an
  // absolute path would be loaded, and none is.
  step([&] { Adds::Win_ActiveXRegistrar("jabbercom.dll", true); });

  // 15. The watched company servers.
  step([&] { LoadServerList(); });

  // 16. The tray icon's first picture.
  step([&] {
    adds.Win_SysTrayIcon(QIcon(Pics[0]->pixmap()));
    trayPicture_ = 0;
  });

  // 17. The automatic update, when the last one is more than 10 days old.
  step([&] {
    adds.INI_SetFileName(IniFile());
    const std::string last = adds.INI_GetString("Actualizacion", "Ultima vez", "");
    const DateTime when = Adds::ReadStamp(last).value_or(DateTime());
    const double days = std::floor(DateTime::Now().serial) - std::floor(when.serial);
    if (days > 10 && !adds.Win_InDevelopment()) {
      actualizacion_automatica(true);
      if (!noTray_) setWindowState(windowState() | Qt::WindowMinimized);
      show();
      Accion_Combo->setCurrentIndex(0);
      cmdAccion_Click();
    }
  });

  // 18. The monitor, every second from now on.
  step([&] {
    if (!TimerScan->isActive()) TimerScan->start();
  });

  // 19. The delay pop-up interval.
  std::string minutes = "20";
  step([&] {
    adds.INI_SetFileName(IniFile());
    if (adds.INI_GetString("Ostrevo", kDelayKey, kMissing) == kMissing)
      adds.INI_PutString("Ostrevo", kDelayKey, "20");
    minutes = adds.INI_GetString("Ostrevo", kDelayKey, "20");
  });

  // 20. Server PC: the delay board.
  step([&] {
    if (!IsServerPC()) return;
    if (board_.Load) board_.Load();
    if (board_.QueryEvery) board_.QueryEvery(minutes);
    if (!adds.Win_InDevelopment() && board_.StartTimer) board_.StartTimer();
  });
  return !ended_;
}

void wnPrincipal::RecoverCutRestores() {
  // A restored Quorvin.ini already holds this installation's fingerprints:
  // the restore wrote them into it before placing anything.
  const std::vector<updates::RecoveredRestore> found = updates::RecoverRestores(ospath::Native(folder_));
  if (found.empty()) return;
  std::string text;
  bool allWhole = true;
  for (const auto& f : found) {
    using Kind = updates::RecoveredRestore::Kind;
    if (!text.empty()) text += kCrLf + kCrLf;
    allWhole = allWhole && f.kind == Kind::Finished;
    switch (f.kind) {
      case Kind::Finished:
        text += U("La última recuperación de la configuración se interrumpió mientras Quorvin ponía los "
                  "ficheros en su lugar. Se ha completado ahora: los ") +
                std::to_string(f.files) + U(" ficheros restaurados están en la carpeta del sistema.");
        break;
      case Kind::Undone:
        text +=
            U("La última recuperación de la configuración se interrumpió mientras Quorvin ponía los "
              "ficheros en su lugar, y no podía completarse. Se ha deshecho: los ficheros de "
              "configuración están como antes de la recuperación");
        // What the restore never replaced keeps what was made of it since.
        if (f.leftAsFound.size() == 1)
          text += U(", salvo ") + NamesOf(f.leftAsFound) +
                  U(", que la recuperación no llegó a cambiar y se modificó después: se ha dejado como está");
        else if (!f.leftAsFound.empty())
          text += U(", salvo ") + NamesOf(f.leftAsFound) +
                  U(", que la recuperación no llegó a cambiar y se modificaron después: se han dejado como "
                    "están");
        text += U(". No se ha restaurado nada.");
        break;
      case Kind::Unpacking:
        text +=
            U("La última recuperación de la configuración se interrumpió mientras se descomprimía el "
              "archivo, antes de poner ningún fichero en su lugar. No se ha restaurado nada.");
        break;
      case Kind::Stuck:
        text += StuckText(f);
        break;
    }
  }
  ui::MessageBox(this, text, ui::MsgButtons::Ok, allWhole ? ui::MsgIcon::Information : ui::MsgIcon::Warning);
}

std::string wnPrincipal::DefaultUpdateServer() const {
  // An instance of its own: the shared one's current file is set later.
  AddsCore settings;
  settings.INI_SetFileName(IniFile());
  std::string host =
      settings.INI_GetString("Actualizacion", "Servidor de actualizaciones", kDefaultServerHost);
  if (host.empty()) host = kDefaultServerHost;
  return host + ":" + kUpdateServerPort;
}

void wnPrincipal::AskAlias(const std::string& machine) {
  const std::string prompt =
      U("Si desea participar en el chat con compañias, ahora puede ingresar un nombre para esta PC.") +
      kCrLf + "Con que alias desea registrarse?" + kCrLf +
      "(no debe contener espacios ni tener mas de 15 caracteres)";
  std::string alias;
  do {
    alias = services_.InputBox("alias para Chat", prompt, machine).value_or("");
  } while (alias.size() > 15 || alias == kMissing);
  for (char& c : alias)
    if (c == ' ') c = '_';
  Adds::Shared().INI_PutString("Chat", machine, alias);
}

void wnPrincipal::CheckModoPC_Click() {
  Adds& adds = Adds::Shared();
  const std::string machine = Machine();
  RunStep([&] {
    if (CheckModoPC->isChecked()) {
      CheckModoPC->setText("Servidor");
      adds.INI_SetFileName(IniFile());
      adds.INI_PutString("PCs", machine, "servidor");
      return;
    }
    const ui::MsgResult r = ui::MessageBox(
        this,
        "Esta seguro de desactivar el modo servidor?" + kCrLf +
            U("El modo cliente esta diseñado para redes de varios puestos, y siempre debe haber al menos una "
              "actuando como servidor; caso contrario no podrá recibir servicios de compañias por medio de "
              "Internet."),
        ui::MsgButtons::YesNo, ui::MsgIcon::Question, "", ui::MsgResult::No);
    if (r == ui::MsgResult::Yes) {
      CheckModoPC->setText("Cliente");
      adds.INI_SetFileName(IniFile());
      adds.INI_PutString("PCs", machine, "cliente");
    } else {
      const QSignalBlocker quiet(CheckModoPC);
      CheckModoPC->setChecked(true);
      CheckModoPC->setText("Servidor");
    }
  });
}

void wnPrincipal::Form_Unload() {
  Adds& adds = Adds::Shared();
  // 1. A second, the window still serving its events.
  RunStep([] { Adds::DateTime_PausaTimer(1); });
  // 2. The program's other windows, the last opened first.
  RunStep([&] {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      QWidget* w = *it;
      if (w == this || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
      if (w->isAncestorOf(this)) continue;
      w->close();
    }
  });
  // 3. - 4. The monitor and the tray icon.
  RunStep([&] { TimerScan->stop(); });
  RunStep([&] { adds.Win_SysTrayRemove(); });
  // 5. No crash box while ending.
  RunStep([&] {
    if (!adds.Win_InDevelopment()) adds.Win_UnloadAppGPFFix();
  });
  // 6. - 7. The company-exchange program and every other copy of the agent.
  RunStep([&] { services_.AppKill("OstrevoExchange.exe"); });
  RunStep([&] { services_.AppKill("Quorvin.exe"); });
  // 8. The end.
  ended_ = true;
  RunStep([&] { hide(); });
  RunStep([&] { services_.Quit(); });
}
