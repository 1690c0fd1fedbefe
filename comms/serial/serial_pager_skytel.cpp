// SKYTEL paging: answers the service's menu prompts in turn, going back to
// the function prompt when the service asks out of turn.
#include <algorithm>

#include "comms/serial/adds_serial.h"
#include "comms/serial/serial_detail.h"
#include "core/convert/adds_convert.h"

using serial_detail::Has;

namespace {
const std::string kCRLF = "\r\n";
// The prompts carry their leading carriage return, so the same words elsewhere in a line do not
// match.
const std::string kPagerPrompt = "\rPAGER ID: ";
const std::string kFunctionPrompt = "\rFUNCTION: ";
const std::string kMessagePrompt = "\rENTER ALPHA MESSAGE: ";
const std::string kSendPrompt = "\rSEND ?: ";
}  // namespace

bool AddsSerial::SKYTEL_InitDialog(SerialControl& SerialCtl, int pSerialPort, long pBaudRate, int pDataBits,
                                   bool pParityNtrue_Efalse, double pStopBit,
                                   const std::string& CurrModemInit, const std::string& CurrTelefono,
                                   const std::string& CurrPager, bool DebugCom) {
  // Every step must bring its prompt before the next is sent. Success leaves the service at the
  // function prompt, which is where SKYTEL_SendMsg starts; any failure hangs up.
  if (ConnectForPaging(SerialCtl, pSerialPort, pBaudRate, pDataBits, pParityNtrue_Efalse, pStopBit,
                       CurrModemInit, CurrTelefono)) {
    ClearingRead(SerialCtl, DebugCom);
    if (SendUntilReply(SerialCtl, kCRLF, 10, kPagerPrompt, DebugCom)) {
      ClearingRead(SerialCtl, DebugCom);
      if (SendUntilReply(SerialCtl, CurrPager + kCRLF, 10, kFunctionPrompt, DebugCom)) return true;
    }
  }
  SERIAL_Disconnect(SerialCtl);
  return false;
}

bool AddsSerial::SKYTEL_SendMsg(SerialControl& SerialCtl, const std::string& CurrPager,
                                std::string& CurrMensaje, bool DebugCom) {
  // The filtered text replaces the caller's own string.
  CurrMensaje = AddsConvert::Var_FiltraCaracteres(CurrMensaje);
  auto read = [&](int timeout) { return SERIAL_Receive(SerialCtl, timeout, DebugCom, true); };
  auto send = [&](const std::string& text) { SERIAL_Send(SerialCtl, text + kCRLF, DebugCom); };
  // Each pass chooses the alphanumeric function again; a pass that meets
  // the function prompt once more starts the next one.
  for (int pass = 0; pass < 4; ++pass) {
    ClearingRead(SerialCtl, DebugCom);
    send("1");
    std::string reply = read(10);
    // The message prompt is tested first, so it wins when the reply holds an earlier prompt as
    // well.
    if (Has(reply, kMessagePrompt)) {
      ClearingRead(SerialCtl, DebugCom);
      send(CurrMensaje);
      // One second for every 20 characters, at least 10: a text of 400 characters gets 20 seconds,
      // one of 100 gets 10.
      std::string answer = read(std::max(static_cast<int>(CurrMensaje.size() / 20), 10));
      if (Has(answer, "SEND ?: ")) {
        ClearingRead(SerialCtl, DebugCom);
        send("Y");
        // The reply is read but not judged: the page counts as sent once "Y" has been given.
        read(10);
        return true;
      }
      // Back at the function prompt the message was not taken, so the next pass sends it again.
      if (!Has(answer, kFunctionPrompt)) return false;
    } else if (Has(reply, kPagerPrompt)) {
      send(CurrPager);
      if (!Has(read(10), kFunctionPrompt)) return false;
    } else if (Has(reply, kFunctionPrompt)) {
      // asked again: next pass
    } else if (Has(reply, kSendPrompt)) {
      // Declines the send that is still being offered, which should lead back to the function
      // prompt.
      send("N");
      if (!Has(read(5), kFunctionPrompt)) return false;
    } else {
      // An empty reply, as after a time-out or a cancel, ends here too.
      return false;
    }
  }
  return false;
}

bool AddsSerial::SKYTEL_CloseDialog(SerialControl& SerialCtl, bool DebugCom) {
  return LogOff(SerialCtl, "99" + kCRLF, 10, "Disconnecting\r", DebugCom);
}
