// The monitor: every second the tray icon; on a server PC the company-
// exchange watchdog, the keepalives of the company servers that are due,
// the overall state in the tray, the list and the advice text, the warning
// sound, and the delays upload when the delays file changed.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

#include "apps/network_agent/agent/wn_principal.h"
#include "apps/network_agent/delay_board/logic/delays_file.h"
#include "apps/network_agent/updates/agent_files.h"
#include "comms/network/http_text.h"
#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/process/process.h"

namespace {

struct StateTexts {
  int firstPicture;
  const char* entry;
  const char* shortText;
  const char* advice;
};

const StateTexts& TextsOf(int32_t state) {
  static const StateTexts onLine{
      4, "OK", "Sistema en linea",
      "Felicitaciones!. Su sistema se encuentra en linea y preparado para recibir casos"};
  static const StateTexts limited{
      2, "DNS:Error/NET:OK", "Conectividad limitada",
      "Atención!: Parece que Ud. tiene internet, pero una de las compañias a las que está conectado no se "
      "encuentra en linea. si en 15 minutos la situación no se restablece por si sola, por favor contáctese "
      "a "
      "la misma para poder restablecer el servicio."};
  static const StateTexts none{
      0, "DNS:Error/NET:Error", "Sin conexión",
      "Atención!: Parece no haber conexión a Internet. Pruebe desconectarse y reconectarse a su proveedor, "
      "reinice su PC, y si aún así no tiene éxito, contactese con su prestador de Internet para informarle "
      "de "
      "su inconveniente."};
  if (state >= kStatusOnLine) return onLine;
  if (state == kStatusLimited) return limited;
  return none;
}

std::string U(const char* utf8) { return win1252::FromUtf8(utf8); }

// A value placed into a request as it is when it is a plain identifier;
// any other character escaped, so that a value from sources.cfg cannot add
// parameters or change the request's path.
std::string RequestPart(const std::string& value) {
  std::string out;
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    out +=
        plain ? std::string(1, ch) : (c == ' ' ? std::string("%20") : Adds::URL_Encode(std::string(1, ch)));
  }
  return out;
}

bool ContainsNoCase(const std::string& text, const std::string& part) {
  return win1252::Upper(text).find(win1252::Upper(part)) != std::string::npos;
}

// Clears the busy flag however the run ends.
struct BusyGuard {
  bool& flag;
  ~BusyGuard() { flag = false; }
};

}  // namespace

void wnPrincipal::TimerScan_Timer() {
  if (ScanBusy || ended_) return;
  ScanBusy = true;
  BusyGuard guard{ScanBusy};
  Adds& adds = Adds::Shared();

  RunStep([&] { adds.Win_SysTrayAdd(); });
  RunStep([&] { CheckTrayHost(); });
  if (!IsServerPC()) return;

  RunStep([&] { KeepExchangeRunning(); });

  int32_t overall = kStatusOnLine;
  bool soundDue = false;
  std::vector<bool> checked(DynIPList.size(), false);
  for (size_t i = 0; i < DynIPList.size(); ++i) {
    // A check's wait lets the tray menu end the program: nothing more is
    // sent once it has.
    if (ended_) return;
    DynIPServer& e = DynIPList[i];
    e.PreviousStatus = e.Status;
    if (e.NextCheck < DateTime::Now()) {
      RunStep([&] { checked[i] = CheckEntry(e, static_cast<int>(i)); });
    }
    // An entry whose first check did not count says nothing yet.
    if (e.Status != kStatusOnLine && e.Status != kStatusNotChecked) {
      if (e.Status < overall) overall = e.Status;
      if (e.Status != e.PreviousStatus) soundDue = true;
    }
  }

  if (ended_) return;
  RunStep([&] { update(); });
  const StateTexts& texts = TextsOf(overall);
  int phase = 0;
  RunStep([&] {
    const bool wasZero = Pics[0]->property("Tag").toString() == "0";
    Pics[0]->setProperty("Tag", wasZero ? "1" : "0");
    phase = wasZero ? 1 : 0;
  });
  RunStep([&] {
    const QString advice = ui::Q(U(texts.advice));
    if (Recomendacion->toPlainText() != advice) Recomendacion->setPlainText(advice);
  });
  RunStep([&] {
    trayPicture_ = texts.firstPicture + phase;
    adds.Win_SysTrayIcon(QIcon(Pics[trayPicture_]->pixmap()));
  });
  RunStep([&] { adds.Win_SysTrayToolTip("Quorvin - " + U(texts.shortText)); });
  RunStep([&] {
    if (!soundDue) return;
    const std::string wav = folder_ + "\\resources\\quorvin_problemared.wav";
    const std::string native = ospath::Native(wav);
    if (!native.empty() && osfile::Exists(native)) Adds::Sonido_PlayWav(wav, 1, true);
  });
  RunStep([&] { UploadDelays(checked); });
  RunStep([&] { setWindowTitle(ui::Q(Caption())); });
}

bool wnPrincipal::ExchangeIsTrusted(const std::string& native) {
  // An update may deliver this program: it runs only as the installation
  // vouches for it, as every program started from what the server sends.
  std::string refusal;
  if (updates::IsTrustedProgram(folder_, native, "OstrevoExchange.exe", refusal)) {
    exchangeRefusal_.clear();
    return true;
  }
  ExchangeRefused(refusal);
  return false;
}

void wnPrincipal::ExchangeRefused(const std::string& refusal) {
  // Written once, not at every run of the monitor.
  if (refusal != exchangeRefusal_) updates::AgentLog(folder_, "OstrevoExchange", refusal);
  exchangeRefusal_ = refusal;
}

void wnPrincipal::KeepExchangeRunning() {
  const std::string exe = folder_ + "\\OstrevoExchange.exe";
  // One its owner left without run bits stays so, and is not started.
  std::string refusal;
  const std::string found = updates::ProgramToStart(exe, "OstrevoExchange.exe", refusal);
  if (found.empty() && refusal.empty()) return;  // none here
  if (services_.IsRunning("OstrevoExchange")) return;
  if (found.empty()) return ExchangeRefused(refusal);
  if (!ExchangeIsTrusted(found)) return;
  Adds::DateTime_PausaTimer(3);
  if (ended_ || services_.IsRunning("OstrevoExchange")) return;
  // Checked again: the file may have changed during the wait.
  const std::string native = updates::ProgramToStart(exe, "OstrevoExchange.exe", refusal);
  if (native.empty()) return ExchangeRefused(refusal);
  if (!ExchangeIsTrusted(native)) return;
  ui::SpawnOptions opt;
  opt.workDir = ospath::Native(folder_);
  const pid_t pid = ui::Spawn(native, {exe}, opt);
  if (pid > 0) ui::ReapLater(pid);
}

bool wnPrincipal::CheckEntry(DynIPServer& e, int row) {
  // A click on "Realizar" runs its action inside this check's wait, which
  // then lasts as long as the action: what the check saw says nothing of
  // the server.  Such a check counts neither as answered nor as failed,
  // and the entry is checked again at the next run.
  const int actionsBefore = actionsStarted_;
  auto cutOff = [&] { return actionsStarted_ != actionsBefore; };
  bool answered = false;
  if (e.Version == "V1") {
    const std::string request = e.Host + ":" + e.Port +
                                "/DynIP?CMD=KEEPALIVE&&DOMAINNAME=" + RequestPart(e.Domain) +
                                "&&REMOTEIP=192.168.0.1";
    const std::string answer = Adds::NET_HTTPget(SocketXScan, request, "", "", KeepAliveTimeOut).value_or("");
    answered = ContainsNoCase(answer, kKeepAliveSignature) && ContainsNoCase(answer, "R:");
  } else if (e.Version == "V2") {
    // UDP brings no answer: the server counts as there when its datagram
    // went out and the system reported no refusal back (nothing listening
    // on the port, host unreachable); otherwise the ping decides.
    answered = Adds::SocketX_UDP(SocketXScan, e.Host, e.Port, e.Domain) && SocketXScan.DatagramError() == 0;
  }
  if (cutOff()) return false;
  bool reachable = false;
  if (!answered) reachable = services_.Ping(e.Host);
  if (cutOff()) return false;
  e.Status = answered ? kStatusOnLine : reachable ? kStatusLimited : kStatusNoConnection;
  if (QListWidgetItem* item = ListaDestinos->item(row))
    item->setText(ui::Q(e.Name + "\t" + U(TextsOf(e.Status).entry)));
  e.NextCheck = DateTime(DateTime::Now().serial + e.IntervalSeconds / 86400.0);
  return true;
}

void wnPrincipal::UploadDelays(const std::vector<bool>& checked) {
  const std::string text = Adds::File_ReadBinary(demoras::DelaysFilePath(folder_), true, false);
  const bool changed = text != LastDelaysText;
  for (size_t i = 0; i < DynIPList.size(); ++i) {
    if (ended_) return;
    DynIPServer& e = DynIPList[i];
    // A new text goes to every server at once; one that did not take it
    // (no answer, or not a 2xx one) is tried again at each of its checks,
    // not every second, until it does.
    const bool due = changed || (i < checked.size() && checked[i]);
    if (e.Version == "V2" && due && e.DelaysDelivered != text) {
      RunStep([&] {
        pump::ProcessEvents();
        const std::string url = "http://" + e.Host + ":9750/ostrevo/" + RequestPart(win1252::Lower(e.Name)) +
                                "/demoras.cgi?Prestador=" + RequestPart(e.Domain) +
                                "&Content=" + Adds::URL_Encode(text);
        const std::optional<std::string> answer =
            Adds::NET_HTTPget(SocketXScan, url, "", "", KeepAliveTimeOut);
        const int status = answer ? httptext::StatusCode(*answer) : -1;
        if (status >= 200 && status <= 299) e.DelaysDelivered = text;
        pump::ProcessEvents();
      });
    }
    LastDelaysText = text;
  }
}
