// The serial-line members: connect and dial, timed reads with stop texts,
// sends that wait for the output to leave, and the cancel flag.
#include <algorithm>

#include "comms/serial/adds_serial.h"
#include "comms/serial/serial_detail.h"
#include "core/adds_core.h"
#include "core/base/adds_error.h"
#include "core/base/event_pump.h"

using namespace serial_detail;

namespace {

// Counts and reads whose failures a wait ignores: a count that cannot be
// read is 0, an input that cannot be read is empty.
long CountOrZero(SerialControl& ctl) {
  try {
    return ctl.InBufferCount();
  } catch (const AddsError&) {
    return 0;
  }
}

std::string ReadOrEmpty(SerialControl& ctl) {
  try {
    return ReadInput(ctl);
  } catch (const AddsError&) {
    return {};
  }
}

// A read of a line that keeps sending would never see its two seconds of
// silence: no read lasts longer than three times its time-out, or three
// times those two seconds where the time-out is shorter.
constexpr long long kQuietSeconds = 2;
long long ReadBound(int slTOut) { return 3 * std::max<long long>(slTOut, kQuietSeconds); }

bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

}  // namespace

AddsCore& AddsSerial::Core() {
  if (auto* core = dynamic_cast<AddsCore*>(this)) return *core;
  return AddsCore::Shared();
}

bool AddsSerial::SERIAL_IsOpen(SerialControl& SerialCtl) { return SerialCtl.PortOpen(); }

void AddsSerial::SERIAL_CancelOperation(bool NewState) {
  if (NewState && SERIAL_InUse) SERIAL_CancelFlag = true;
}

bool AddsSerial::SERIAL_Connect(SerialControl& SerialCtl, int pSerialPort, long pBaudRate, int pDataBits,
                                bool pParityNtrue_Efalse, double pStopBit, const std::string& ModemInit,
                                const std::string& slTelefono, int slTOut, bool /*DebugComm*/) {
  SERIAL_InUse = true;
  if (SerialCtl.PortOpen()) {
    SerialCtl.SetPortOpen(false);  // a failure here is the caller's to see
    Pass();
  }
  try {
    SerialCtl.SetCommPort(pSerialPort);
    SerialCtl.SetSettings(Digits(pBaudRate) + "," + (pParityNtrue_Efalse ? "N" : "E") + "," +
                          Digits(pDataBits) + "," + SettingNumber(pStopBit));
    SerialCtl.SetDTREnable(true);
    SerialCtl.SetHandshaking(0);
    SerialCtl.SetInBufferSize(2048);
    SerialCtl.SetOutBufferSize(2048);
    Pass();
    if (!SerialCtl.PortOpen()) {
      SerialCtl.SetPortOpen(true);
      Pass();
    }
    if (!IsBlank(ModemInit)) {
      SERIAL_Receive(SerialCtl, 0, false, true);
      SERIAL_Send(SerialCtl, ModemInit + kCR);
      SERIAL_Receive(SerialCtl, 3, false, true);  // the modem's answer to the set-up is not judged
    }
    if (slTelefono.empty()) return true;
    bool sent = SERIAL_Send(SerialCtl, "ATDT" + slTelefono + kCR);
    // The first read brings the modem's echo of the dial command, and with a
    // quick answer the CONNECT as well: a connection is a connection
    // whichever read brings it.
    std::string first = SERIAL_Receive(SerialCtl, 10, false, true);
    if (!sent) return false;
    if (Has(first, "ONNECT")) return true;
    std::string reply = SERIAL_Receive(SerialCtl, slTOut, false, true);
    if (Has(reply, "ONNECT")) return true;
    SERIAL_Disconnect(SerialCtl);
    return false;
  } catch (const AddsError&) {
    return false;
  }
}

bool AddsSerial::SERIAL_Disconnect(SerialControl& SerialCtl, bool /*DebugComm*/) {
  SERIAL_InUse = false;
  SERIAL_CancelFlag = false;
  if (!SerialCtl.PortOpen()) return false;
  SerialCtl.SetPortOpen(false);
  return true;
}

std::string AddsSerial::SERIAL_Receive(SerialControl& SerialCtl, int slTOut, bool DebugComm,
                                       bool ExtendedTimeoutIfReceive, const std::string& StopIfReceiveString1,
                                       const std::string& StopIfReceiveString2) {
  if (SERIAL_CancelFlag || !SerialCtl.PortOpen()) return {};
  std::string collected;
  auto stopped = [&] {
    return (!StopIfReceiveString1.empty() && Has(collected, StopIfReceiveString1)) ||
           (!StopIfReceiveString2.empty() && Has(collected, StopIfReceiveString2));
  };
  long long budget = std::max(slTOut, 0);
  long long deadline = Seconds() + budget;
  const long long bound = Seconds() + ReadBound(slTOut);
  for (;;) {
    if (ExtendedTimeoutIfReceive) deadline = std::min(Seconds() + budget, bound);
    bool stop = false;
    while (!SERIAL_CancelFlag && Seconds() < deadline && CountOrZero(SerialCtl) == 0) {
      collected += ReadOrEmpty(SerialCtl);
      Poll();
      if (stopped()) {
        stop = true;
        break;
      }
    }
    if (stop) break;
    std::string got = ReadOrEmpty(SerialCtl);
    collected += got;
    Pass();
    budget = kQuietSeconds;
    if (got.empty() || Seconds() >= bound) break;
  }
  if (DebugComm) Trace("SERIAL_Receive", collected);
  return collected;
}

std::string AddsSerial::SERIAL_WaitFor(SerialControl& SerialCtl, const std::string& WaitString1,
                                       const std::string& WaitString2, const std::string& WaitString3,
                                       int slTOut, bool DebugComm, bool ExtendedTimeoutIfReceive) {
  if (SERIAL_CancelFlag || !SerialCtl.PortOpen()) return {};
  const bool noWaitText = WaitString1.empty() && WaitString2.empty() && WaitString3.empty();
  std::string collected;
  long long budget = std::max(slTOut, 0);
  long long deadline = Seconds() + budget;
  const long long bound = Seconds() + ReadBound(slTOut);
  bool firstWait = true;
  for (;;) {
    if (ExtendedTimeoutIfReceive) deadline = std::min(Seconds() + budget, bound);
    // The first wait lets a failing control reach the caller; later ones
    // take a count that cannot be read as 0.
    while (!SERIAL_CancelFlag && Seconds() < deadline &&
           (firstWait ? SerialCtl.InBufferCount() : CountOrZero(SerialCtl)) == 0)
      Poll();
    firstWait = false;
    std::string got = ReadOrEmpty(SerialCtl);
    Pass();
    collected += got;
    budget = kQuietSeconds;
    bool found = (!WaitString1.empty() && Has(collected, WaitString1)) ||
                 (!WaitString2.empty() && Has(collected, WaitString2)) ||
                 (!WaitString3.empty() && Has(collected, WaitString3));
    if (found || (noWaitText && got.empty()) || SERIAL_CancelFlag || Seconds() >= deadline ||
        Seconds() >= bound)
      break;
    if (got.empty()) Poll();  // nothing came yet: rest before the next look
  }
  if (DebugComm) Trace("SERIAL_WaitFor", collected);
  return collected;
}

bool AddsSerial::SERIAL_Send(SerialControl& SerialCtl, const std::string& StrToSend, bool DebugComm) {
  if (SERIAL_CancelFlag) return false;
  bool sent = false;
  if (SerialCtl.PortOpen()) {
    SerialCtl.Output(StrToSend);
    const pump::Millis budget =
        std::max<pump::Millis>(static_cast<pump::Millis>(StrToSend.size() / 50), 5) * 1000;
    const pump::Millis start = pump::Now();
    while (!SERIAL_CancelFlag && SerialCtl.OutBufferCount() > 0 && pump::Now() - start < budget) Poll();
    sent = true;
  }
  if (DebugComm) Trace("SERIAL_Send", StrToSend);
  return sent;
}
