// CD audio command strings and the telephony dial request.  Neither has a
// service here: the default command interface answers "cannot open" and
// the default telephony request "no telephony application".
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/sound/adds_sound.h"

namespace {

constexpr int kMciCannotOpen = 1;
constexpr long kTapiNoRecipient = -2;

// The replaceable function lives in a local static, built on first use. Returning a reference lets
// SetMciSend and Send work on the same object.
AddsSound::MciSend& Mci() {
  static AddsSound::MciSend send;
  return send;
}

AddsSound::TapiRequest& Tapi() {
  static AddsSound::TapiRequest request;
  return request;
}

// An empty function stands for the platform's own interface, so the answer is 1 and every command
// counts as failed.
int Send(const std::string& command) { return Mci() ? Mci()(command) : kMciCannotOpen; }

}  // namespace

void AddsSound::SetMciSend(MciSend send) { Mci() = std::move(send); }
void AddsSound::SetTapiRequest(TapiRequest request) { Tapi() = std::move(request); }

// Only the answer to the final command decides the result; the answers to the two opening commands
// are not looked at. Tracks go into the text as given, without a range check.
bool AddsSound::CDrom_PlayTrack(long op, std::optional<long> start, std::optional<long> stop) {
  Send("open cdaudio alias cd wait");
  Send("set cd time format tmsf wait");
  std::string command;
  switch (op) {
    case 0:
      Send("stop cd wait");
      command = "close cd";
      break;
    case 1:
      command = "play cd";
      if (start) command += " from " + std::to_string(*start);
      if (stop) command += " to " + std::to_string(*stop);
      break;
    case 2:
      command = "pause cd";
      break;
    case 3:
      // A seek without a track leaves the command empty, so nothing more is sent and the result is
      // false, as for an unknown operation.
      if (start) command = "seek cd to " + std::to_string(*start);
      break;
    default:
      break;
  }
  return !command.empty() && Send(command) == 0;
}

void AddsSound::TAPI_InternalDialer(const std::string& number, const std::string& caption,
                                    const std::string& contact) {
  const std::string n = tools::TrimBlanks(number);
  // Zero is the one answer that counts as success and shows no box.
  const long r = Tapi() ? Tapi()(n, caption, contact, "") : kTapiNoRecipient;
  if (r == 0) return;
  std::string reason;
  switch (r) {
    case -2:
      reason = "No hay una aplicación de Telefonia de Windows ejecutandose ni que pueda ejecutarse.";
      break;
    case -3:
      reason = "La cola de pendientes de requerimientos de Telefonia de Windows esta llena.";
      break;
    case -4:
      reason = "El número telefónico es inválido.";
      break;
    default:
      reason = "Error desconocido.";
      break;
  }
  // The literals are UTF-8 in this source, while the box takes Windows-1252 text, so the whole
  // sentence is converted once it is joined.
  ui::MessageBox(nullptr, win1252::FromUtf8("Error discando número : " + reason), ui::MsgButtons::Ok);
}
