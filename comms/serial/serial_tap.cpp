// TAP paging: log-on with a password, one checksummed block a page, log-off.
#include <algorithm>

#include "comms/serial/adds_serial.h"
#include "comms/serial/serial_detail.h"
#include "core/convert/adds_convert.h"

using serial_detail::Has;
using serial_detail::kCR;

namespace {
constexpr char kSTX = '\x02', kETX = '\x03', kEOT = '\x04', kACK = '\x06', kNAK = '\x15', kESC = '\x1B';
}

// The low 12 bits of the byte sum become three characters, four bits each, highest first, by
// adding each value to '0'. Values 10 to 15 therefore come out as ':' to '?' and not as hex
// letters: a sum of 0x17B gives "17;".
std::string AddsSerial::TAP_CheckSum(const std::string& SLxBloque) {
  unsigned sum = 0;
  for (unsigned char c : SLxBloque) sum += c;
  std::string out(3, '0');
  out[0] = static_cast<char>('0' + ((sum >> 8) & 0xF));
  out[1] = static_cast<char>('0' + ((sum >> 4) & 0xF));
  out[2] = static_cast<char>('0' + (sum & 0xF));
  return out;
}

bool AddsSerial::TAP_InitDialog(SerialControl& SerialCtl, int pSerialPort, long pBaudRate, int pDataBits,
                                bool pParityNtrue_Efalse, double pStopBit, const std::string& CurrModemInit,
                                const std::string& CurrTelefono, const std::string& CurrClave) {
  if (ConnectForPaging(SerialCtl, pSerialPort, pBaudRate, pDataBits, pParityNtrue_Efalse, pStopBit,
                       CurrModemInit, CurrTelefono)) {
    ClearingRead(SerialCtl);
    if (SendUntilReply(SerialCtl, std::string(1, kCR), 3, "ID")) {
      ClearingRead(SerialCtl);
      if (SendUntilReply(SerialCtl, kESC + std::string("PG1") + CurrClave + kCR, 10, "[p")) return true;
    }
  }
  // A failure at any of the three stages, connecting included, ends here, so the caller need not
  // disconnect after false.
  SERIAL_Disconnect(SerialCtl);
  return false;
}

bool AddsSerial::TAP_SendMsg(SerialControl& SerialCtl, const std::string& CurrCodigo,
                             std::string& CurrMensaje, bool FiltraCaracteres) {
  // Done before the block is built, so that the checksum covers the text as sent; the caller's
  // string keeps the filtered form.
  if (FiltraCaracteres) CurrMensaje = AddsConvert::Var_FiltraCaracteres(CurrMensaje);
  std::string block = kSTX + CurrCodigo + kCR + CurrMensaje + kCR + kETX;
  // The sum covers STX through ETX; the closing CR stays outside it.
  block += TAP_CheckSum(block) + kCR;
  if (!SERIAL_Send(SerialCtl, block)) return false;
  // Grows with the message but is at least 10: 500 characters give 10, 1000 give 20.
  int timeout = std::max(static_cast<int>(CurrMensaje.size() / 50), 10);
  std::string reply =
      SERIAL_Receive(SerialCtl, timeout, false, true, std::string(1, kACK), std::string(1, kNAK));
  // Picks up what follows the ACK, because success needs ACK and CR side by side.
  reply += SERIAL_Receive(SerialCtl, 0, false, true);
  serial_detail::Pass();
  // A refused block is not repeated here: that is the caller's decision.
  return Has(reply, std::string{kACK, kCR});
}

bool AddsSerial::TAP_CloseDialog(SerialControl& SerialCtl) {
  return LogOff(SerialCtl, std::string{kEOT, kCR}, 5, std::string{kESC, kEOT, kCR});
}
