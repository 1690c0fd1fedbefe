// Steps shared by the TAP, SKYTEL and ZETRON paging dialogs.
#include "comms/serial/adds_serial.h"
#include "comms/serial/serial_detail.h"
#include "core/base/adds_error.h"

bool AddsSerial::ConnectForPaging(SerialControl& SerialCtl, int pSerialPort, long pBaudRate, int pDataBits,
                                  bool pParityNtrue_Efalse, double pStopBit, const std::string& CurrModemInit,
                                  const std::string& CurrTelefono) {
  // Each attempt starts afresh, as SERIAL_Connect closes a port left open by the one before.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (SERIAL_Connect(SerialCtl, pSerialPort, pBaudRate, pDataBits, pParityNtrue_Efalse, pStopBit,
                       CurrModemInit, CurrTelefono, 45))
      return true;
  }
  return false;
}

void AddsSerial::ClearingRead(SerialControl& SerialCtl, bool DebugComm) {
  // With a time-out of 0 the first look does not wait; if it finds text, reading goes on until two
  // seconds of silence, for about six seconds at most. The text is dropped so that an old prompt
  // cannot pass for the next answer.
  SERIAL_Receive(SerialCtl, 0, DebugComm, true);
}

bool AddsSerial::SendUntilReply(SerialControl& SerialCtl, const std::string& text, int slTOut,
                                const std::string& wanted, bool DebugComm) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    SERIAL_Send(SerialCtl, text, DebugComm);
    // Each reply is judged alone; text from an earlier attempt does not count.
    if (serial_detail::Has(SERIAL_Receive(SerialCtl, slTOut, DebugComm, true), wanted)) return true;
  }
  return false;
}

bool AddsSerial::LogOff(SerialControl& SerialCtl, const std::string& text, int slTOut,
                        const std::string& confirmation, bool DebugComm) {
  try {
    // When the send fails, the port stays as it is; it is closed below only once the text went
    // out.
    if (!SERIAL_Send(SerialCtl, text, DebugComm)) return false;
  } catch (const AddsError&) {
    return false;
  }
  std::string reply;
  try {
    reply = SERIAL_Receive(SerialCtl, slTOut, DebugComm, true);
  } catch (const AddsError&) {
    // No reply is no confirmation: the answer below says so.
  }
  try {
    SerialCtl.SetPortOpen(false);
  } catch (const AddsError&) {
    // The log-off is decided by the reply, not by the closing port.
  }
  return serial_detail::Has(reply, confirmation);
}
