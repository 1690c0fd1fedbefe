// ZETRON paging: a state machine that answers whichever prompt the
// terminal shows, within one minute, and escapes from prompts out of turn.
#include <algorithm>

#include "comms/serial/adds_serial.h"
#include "comms/serial/serial_detail.h"
#include "core/base/adds_error.h"
#include "core/convert/adds_convert.h"

using serial_detail::Has;
using serial_detail::kCR;

namespace {

const std::string kAccepted = "* Message Accepted *";

// The message prompt counts only outside the acceptance text.
bool Shows(std::string reply, const std::string& prompt) {
  if (prompt == "Message") {
    for (size_t at; (at = reply.find(kAccepted)) != std::string::npos;) reply.erase(at, kAccepted.size());
  }
  return Has(reply, prompt);
}

enum class State { Format, Capcode, Function, Message, Alpha, PageNow, Confirm };

// Prompt words in the order every state tests them, and the state each leads to.
struct Prompt {
  const char* word;
  State next;
};
constexpr Prompt kPrompts[] = {{"Format", State::Format},     {"Capcode", State::Capcode},
                               {"Function", State::Function}, {"Message", State::Message},
                               {"Alpha (Y/N)", State::Alpha}, {"Page Now (Y/N)", State::PageNow}};

// The answer without a value that leaves a prompt out of turn.
std::string EscapeAnswer(const std::string& word) {
  return (word == "Alpha (Y/N)" || word == "Page Now (Y/N)") ? std::string("N") + kCR : std::string(1, kCR);
}

}  // namespace

bool AddsSerial::ZETRON_InitDialog(SerialControl& SerialCtl, int pSerialPort, long pBaudRate, int pDataBits,
                                   bool pParityNtrue_Efalse, double pStopBit,
                                   const std::string& CurrModemInit, const std::string& CurrTelefono,
                                   const std::string& /*CurrClave*/) {
  if (ConnectForPaging(SerialCtl, pSerialPort, pBaudRate, pDataBits, pParityNtrue_Efalse, pStopBit,
                       CurrModemInit, CurrTelefono)) {
    ClearingRead(SerialCtl);
    if (SendUntilReply(SerialCtl, std::string(1, kCR), 3, "ID")) {
      ClearingRead(SerialCtl);
      if (SendUntilReply(SerialCtl, std::string("C") + kCR, 10, "Format ?")) return true;
    }
  }
  SERIAL_Disconnect(SerialCtl);
  return false;
}

bool AddsSerial::ZETRON_SendMsg(SerialControl& SerialCtl, const std::string& CurrCodigo,
                                std::string& CurrMensaje) {
  CurrMensaje = AddsConvert::Var_FiltraCaracteres(CurrMensaje);
  // Format, capcode and function cannot be told apart in a shorter code.
  if (CurrCodigo.size() < 2) return false;
  const std::string format = CurrCodigo.substr(0, 1);
  const std::string capcode = CurrCodigo.substr(1, CurrCodigo.size() - 2);
  const std::string function = CurrCodigo.substr(CurrCodigo.size() - 1);

  auto send = [&](const std::string& text) { SERIAL_Send(SerialCtl, text); };
  auto read = [&](int timeout) { return SERIAL_Receive(SerialCtl, timeout, false, true); };

  const long long deadline = serial_detail::Seconds() + 60;
  State state = State::Format;
  for (;;) {
    if (serial_detail::Seconds() >= deadline) return false;
    if (state == State::Confirm) {
      send(std::string("C") + kCR);
      std::string reply = read(3);
      bool prompted = false;
      for (const Prompt& p : kPrompts) {
        if (Shows(reply, p.word)) {
          send(EscapeAnswer(p.word));
          prompted = true;
          break;
        }
      }
      if (prompted) continue;
      if (!Has(reply, kAccepted)) return false;
      send(std::string("C") + kCR);
      read(3);
      return true;
    }

    // Each answering state sends its value; its reply is tested against the
    // prompts up to those it may lead to; the later ones are escaped.
    int leads = 0;  // how many prompts of kPrompts this state follows
    std::string value;
    int timeout = 3;
    switch (state) {
      case State::Format:
        ClearingRead(SerialCtl);
        value = format;
        leads = 2;
        break;
      case State::Capcode:
        value = capcode;
        leads = 3;
        break;
      case State::Function:
        value = function;
        leads = 4;
        break;
      case State::Message:
        value = CurrMensaje;
        timeout = std::max(static_cast<int>(CurrMensaje.size() / 50), 10);
        leads = 5;
        break;
      case State::Alpha:
      case State::PageNow:
        value = "Y";
        leads = 6;
        break;
      case State::Confirm:
        break;
    }
    send(value + kCR);
    std::string reply = read(timeout);
    State next = State::Confirm;
    bool found = false;
    for (int i = 0; i < leads && !found; ++i) {
      if (Shows(reply, kPrompts[i].word)) {
        next = kPrompts[i].next;
        found = true;
      }
    }
    for (int i = leads; i < 6 && !found; ++i) {
      if (Shows(reply, kPrompts[i].word)) {
        send(EscapeAnswer(kPrompts[i].word));
        found = true;
      }
    }
    state = next;
  }
}

bool AddsSerial::ZETRON_CloseDialog(SerialControl& SerialCtl) {
  bool sent = false;
  try {
    sent = SERIAL_Send(SerialCtl, std::string(1, kCR));
  } catch (const AddsError&) {
    return false;
  }
  if (!sent) return false;
  try {
    SerialCtl.SetPortOpen(false);
  } catch (const AddsError&) {
    // The dialog is closed once its end went out, however the port closes.
  }
  return true;
}
