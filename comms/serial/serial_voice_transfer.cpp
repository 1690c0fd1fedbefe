// Voice modem: playing a sound file down the line and recording the line
// into a file.  The modem carries raw samples in the format that the
// set-up chose; a DLE inside the samples travels doubled, and DLE with
// another character is one of the modem's shielded codes (DLE ETX ends
// the transfer).
#include <cmath>
#include <cstdint>

#include "comms/serial/adds_serial.h"
#include "comms/serial/serial_detail.h"
#include "core/base/adds_error.h"
#include "core/base/event_pump.h"
#include "core/datetime/adds_datetime.h"
#include "core/files/adds_file.h"

using namespace serial_detail;

namespace {

uint32_t Le32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

// The samples of a file: a wave file's "data" chunk (nothing when it has
// none), any other file whole.  A header sent as sound would reach the
// line as noise, and its DLE bytes as modem codes.
std::string Samples(const std::string& file) {
  if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0) return file;
  size_t at = 12;
  while (at + 8 <= file.size()) {
    const uint64_t size = Le32(file, at + 4);
    if (file.compare(at, 4, "data") == 0) return file.substr(at + 8, static_cast<size_t>(size));
    at += 8 + static_cast<size_t>(size) + (size & 1);  // chunks are padded to even lengths
  }
  return {};
}

std::string DoubleDle(const std::string& samples) {
  std::string out;
  out.reserve(samples.size() + samples.size() / 64);
  for (char c : samples) {
    out += c;
    if (c == kDLE) out += kDLE;
  }
  return out;
}

// Turns the modem's stream back into samples, a read at a time: DLE DLE is
// one DLE sample, DLE and any other character a code that is left out;
// DLE ETX ends the data.
class SampleDecoder {
 public:
  // Adds the samples of `chunk` to `out`; false once the data has ended.
  bool Feed(const std::string& chunk, std::string& out) {
    for (char c : chunk) {
      if (ended_) break;
      if (dle_) {
        dle_ = false;
        if (c == kDLE)
          out += kDLE;
        else if (c == kETX)
          ended_ = true;
      } else if (c == kDLE) {
        dle_ = true;
      } else {
        out += c;
      }
    }
    return !ended_;
  }

 private:
  bool dle_ = false;
  bool ended_ = false;
};

void Write(SerialControl& comm, const std::string& text) {
  try {
    comm.Output(text);
  } catch (const AddsError&) {
    // The modem's answer, read next, tells whether the transfer goes on.
  }
  Pass();
}

std::string ReadQuietly(SerialControl& comm) {
  try {
    return comm.InBufferCount() > 0 ? ReadInput(comm) : std::string();
  } catch (const AddsError&) {
    return {};
  }
}

void EndTransfer(SerialControl& comm, bool pctel) {
  Write(comm, std::string{kDLE, kETX});
  AddsSerial::SERIAL_SendCommand(comm, pctel ? "AT#VLS=4" : "AT+VLS=7");
}

}  // namespace

bool AddsSerial::SERIAL_TAPI_PlayWav(SerialControl& Comm, const std::string& WavFile, bool WithTone,
                                     int RepeatCount, bool pctel) {
  if (!Comm.PortOpen()) return false;
  if (pctel) {
    SERIAL_TAPI_Init(Comm, true);
    if (WithTone)
      for (const char* c : {"AT#VTS=[1000,1000,2]", "AT#VTS=[1500,1500,2]", "AT#VTS=[1000,1000,3]"})
        SERIAL_SendCommand(Comm, c);
    Write(Comm, "AT#VLS=4\r\n");
    Write(Comm, "AT#VTX\r\n");
  } else {
    if (WithTone) {
      for (const char* c :
           {"AT+VLS=17", "AT+VTS=[1000,1000,20]", "AT+VTS=[1500,1500,20]", "AT+VTS=[1000,1000,30]"})
        SERIAL_SendCommand(Comm, c);
      Pass();
    }
    Write(Comm, "AT+VLS=16\r\n");
    Write(Comm, "AT+VTX\r\n");
  }
  for (int round = 0; round < RepeatCount; ++round) {
    const std::string data = DoubleDle(Samples(AddsFile::File_ReadBinary(WavFile, true, false)));
    Pass();
    for (size_t at = 0; at < data.size(); at += 20) {
      try {
        Comm.Output(data.substr(at, 20));
        // Feed the modem steadily: let the output drain below 80 % first.
        const pump::Millis written = pump::Now();
        while (Comm.OutBufferCount() >= 0.8 * Comm.OutBufferSize() && pump::Now() - written < 10000) Poll();
      } catch (const AddsError&) {
        // The modem's answer, read next, tells whether the transfer goes on.
      }
      if (Has(ReadQuietly(Comm), "NO CARRIER")) break;
    }
  }
  EndTransfer(Comm, pctel);
  return true;
}

bool AddsSerial::SERIAL_TAPI_RecordWav(SerialControl& Comm, const std::string& WavFile, double LenghtSeconds,
                                       bool pctel) {
  if (!Comm.PortOpen()) return false;
  if (pctel) {
    Write(Comm, "AT#VLS=4\r");
    Write(Comm, "AT#VSP=255\r");
    Write(Comm, "AT#VRX\r");
    AddsDateTime::DateTime_PausaTimer(1);
  } else {
    Write(Comm, "AT+VLS=16\r\n");
    Write(Comm, "AT+VRX\r\n");
  }
  const pump::Millis end = pump::Now() + static_cast<pump::Millis>(std::llround(LenghtSeconds)) * 1000;
  AddsFile::File_SaveBinary(WavFile, "");

  // Everything up to the modem's CONNECT is its answer to the commands;
  // the samples follow it.
  std::string answer, samples;
  bool connected = false;
  SampleDecoder decoder;
  bool more = true;
  while (more && pump::Now() <= end) {
    Poll();
    std::string got = ReadQuietly(Comm);
    if (got.empty()) continue;
    if (!connected) {
      answer += got;
      size_t at = answer.find("CONNECT\r\n");
      if (at == std::string::npos) continue;
      connected = true;
      got = answer.substr(at + 9);
      answer.clear();
    }
    more = decoder.Feed(got, samples);
    if (samples.size() > 32768) {
      AddsFile::File_AppendBinary(WavFile, samples);
      samples.clear();
    }
  }
  if (!samples.empty()) AddsFile::File_AppendBinary(WavFile, samples);
  EndTransfer(Comm, pctel);
  return true;
}
