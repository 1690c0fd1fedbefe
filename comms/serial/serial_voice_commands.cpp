// Voice modem: one AT command and its answer, the command sequences that
// set the modem up, answer, send tones and hang up, and the modem's
// shielded event codes as text.
#include <cmath>
#include <initializer_list>

#include "comms/serial/adds_serial.h"
#include "comms/serial/serial_detail.h"
#include "core/base/adds_error.h"
#include "core/datetime/adds_datetime.h"
#include "core/text/adds_var.h"

using namespace serial_detail;

namespace {

const std::string kCRLF = "\r\n";

// A failed read counts as "nothing arrived yet", so a waiting loop goes on to its own time limit
// instead of being broken off by the error.
std::string ReadQuietly(SerialControl& comm) {
  try {
    return ReadInput(comm);
  } catch (const AddsError&) {
    return {};
  }
}

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
bool EndsWith(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// A computed count for a command: a whole number of the modem's units,
// never the locale's decimal comma.
std::string Units(double value) { return Digits(std::llround(value)); }

// The answers are dropped, so a command that the modem rejects does not stop the ones after it.
void SendAll(SerialControl& comm, std::initializer_list<const char*> commands, bool pass = true) {
  for (const char* c : commands) {
    AddsSerial::SERIAL_SendCommand(comm, c);
    if (pass) Pass();
  }
}

}  // namespace

// Sends one command and collects text until a final result code or the time limit, then strips the
// echo, the result code and the blank lines around the answer. A closed port gives nullopt; a
// modem that stays silent gives an empty string. OK and ERROR are both removed, so the returned
// text does not say which of them came.
std::optional<std::string> AddsSerial::SERIAL_SendCommand(
    SerialControl& Comm, const std::string& NewCommand,
    const std::optional<std::string>& FiltrarParteRespuesta) {
  if (!Comm.PortOpen()) return std::nullopt;
  ReadQuietly(Comm);  // whatever was waiting is not this command's answer
  try {
    Comm.Output(NewCommand + kCRLF);
  } catch (const AddsError&) {
    // A command that did not go out gets no answer: the wait below says so.
  }
  Pass();
  Pass();
  std::string answer = ReadQuietly(Comm);
  const long long start = Seconds();
  // The numeric form "0\r" ends the wait as well as the worded codes, since the modem may not be
  // in verbose mode yet. Without any of them the loop stops once the seconds counter has moved by
  // 5.
  while (Seconds() - start < 5 && !Has(answer, "OK\r\n") && !Has(answer, "ERROR\r\n") &&
         !Has(answer, "0\r")) {
    Poll();
    answer += ReadQuietly(Comm);
    Pass();
  }
  Pass();
  answer += ReadQuietly(Comm);
  Pass();

  // The order matters, as each step exposes the text that the next one tests. For the command
  // AT+X, "AT+X\r\n\r\n12\r\n\r\nOK\r\n" loses the echo, then "OK\r\n", then two line ends at the
  // back and one at the front, which leaves "12".
  if (StartsWith(answer, NewCommand + kCRLF)) answer.erase(0, NewCommand.size() + 2);
  if (EndsWith(answer, "OK\r\n")) answer.resize(answer.size() - 4);
  if (EndsWith(answer, "ERROR\r\n")) answer.resize(answer.size() - 7);
  for (int i = 0; i < 2 && EndsWith(answer, kCRLF); ++i) answer.resize(answer.size() - 2);
  if (StartsWith(answer, kCRLF)) answer.erase(0, 2);
  // Tested last, when the line end before the answer is gone and the prefix can match at the first
  // character.
  if (FiltrarParteRespuesta && StartsWith(answer, *FiltrarParteRespuesta))
    answer.erase(0, FiltrarParteRespuesta->size());
  return answer;
}

// False means only that the port is closed; the modem's answers are not looked at.
bool AddsSerial::SERIAL_TAPI_Init(SerialControl& Comm, bool pctel) {
  if (!Comm.PortOpen()) return false;
  if (pctel)
    SendAll(Comm, {"ATS0=0", "AT+FCLASS=8", "AT#CLS=8", "AT#VLS=4"});
  else
    SendAll(Comm, {"ATE1", "ATV1", "ATS0=0", "AT+FCLASS=8", "AT+VTD=10", "AT+VIT=6", "AT+VSM=130,8000,0,0",
                   "AT+VLS=0", "AT+VLS=2"});
  return true;
}

bool AddsSerial::SERIAL_TAPI_Answer(SerialControl& Comm, bool pctel) {
  // The set-up doubles as the check for an open port.
  if (!SERIAL_TAPI_Init(Comm, pctel)) return false;
  if (pctel)
    SendAll(Comm, {"AT+FCLASS=8", "ATA", "AT#VLS=4", "AT#CLS=8"});
  else
    SendAll(Comm, {"AT+VLS=1", "AT+VLS=17", "AT+VLS=12", "AT+VLS=7"});
  return true;
}

bool AddsSerial::SERIAL_TAPI_SendDTMF(SerialControl& Comm, const std::string& DTMFString,
                                      const std::string& DTMFDurationInMs,
                                      const std::string& DelayMsBetweenTones, bool pctel) {
  return SERIAL_TAPI_SendDTMF(Comm, DTMFString, LeadingNumber(DTMFDurationInMs),
                              LeadingNumber(DelayMsBetweenTones), pctel);
}

// With pctel each tone is a command of its own, its length in units of 100 ms, and the gap is
// waited out here. Otherwise all tones go in one command, lengths and gaps are in units of 10 ms,
// and the modem keeps the time. Tones "12" of 200 ms with a 50 ms gap give "AT#VTS={1,2}" and
// "AT#VTS={2,2}", or "AT+VTD=20" and "AT+VTS=1,[,,5],2".
bool AddsSerial::SERIAL_TAPI_SendDTMF(SerialControl& Comm, const std::string& DTMFString,
                                      double DTMFDurationInMs, double DelayMsBetweenTones, bool pctel) {
  if (!Comm.PortOpen()) return false;
  if (pctel) {
    SendAll(Comm, {"AT+FCLASS=8", "AT#VLS=4"});
    for (char tone : DTMFString) {
      SERIAL_SendCommand(Comm, "AT#VTS={" + std::string(1, tone) + "," + Units(DTMFDurationInMs / 100) + "}");
      if (DelayMsBetweenTones > 0) AddsDateTime::DateTime_PausaTimer(DelayMsBetweenTones / 1000);
    }
    SendAll(Comm, {"AT#CLS=8"});
    return true;
  }
  SERIAL_SendCommand(Comm, "AT+VLS=17");
  SERIAL_SendCommand(Comm, "AT+VTD=" + Units(DTMFDurationInMs / 10));
  std::string tones;
  for (size_t i = 0; i < DTMFString.size(); ++i) {
    // Separators go between tones only; without a gap a plain comma is enough, so "12" becomes
    // "1,2".
    if (i > 0) tones += DelayMsBetweenTones == 0 ? "," : ",[,," + Units(DelayMsBetweenTones / 10) + "],";
    tones += DTMFString[i];
  }
  SERIAL_SendCommand(Comm, "AT+VTS=" + tones);
  return true;
}

bool AddsSerial::SERIAL_TAPI_HangUp(SerialControl& Comm, bool pctel) {
  if (!Comm.PortOpen()) return false;
  if (pctel) {
    SERIAL_SendCommand(Comm, "ATH0");
    SERIAL_TAPI_Init(Comm, true);
    SERIAL_TAPI_Init(Comm, true);
  } else {
    try {
      Comm.Output(std::string{kDLE, kETX});  // ends a voice transfer still running
    } catch (const AddsError&) {
      // The hang-up goes on: the commands below end the call either way.
    }
    Pass();
    SendAll(Comm, {"ATH0", "AT+VLS=0"});
    SERIAL_TAPI_Init(Comm, false);
  }
  Pass();
  return true;
}

// An empty InputStream is filled from the line first and keeps the raw text; the decoded text is a
// separate copy. A closed port gives nullopt.
std::optional<std::string> AddsSerial::SERIAL_TAPI_DecodeStream(SerialControl& Comm, std::string& InputStream,
                                                                bool /*pctel*/) {
  if (!Comm.PortOpen()) return std::nullopt;
  if (InputStream.empty()) InputStream = SERIAL_Receive(Comm, 1, false, true, "", "");
  // Each code is the character that follows a DLE; the first two are simply removed. The words
  // with \xF1 are split into two literals because the "a" after it would be read as another hex
  // digit of the escape.
  static const std::pair<const char*, const char*> kEvents[] = {
      {"/", ""},
      {"~", ""},
      {"0", "0"},
      {"1", "1"},
      {"2", "2"},
      {"3", "3"},
      {"4", "4"},
      {"5", "5"},
      {"6", "6"},
      {"7", "7"},
      {"8", "8"},
      {"9", "9"},
      {"A", "A"},
      {"B", "B"},
      {"C", "C"},
      {"D", "D"},
      {"*", "*"},
      {"#", "#"},
      {"e", "[llamada de datos]"},
      {"c", "[llamada de fax]"},
      {"h", "[telefono local cortado]"},
      {"s", "[timeout por silencio]"},
      {"q", "[timeout por inactividad]"},
      {"b",
       "[se\xF1"
       "al de ocupado]"},
      {"d",
       "[se\xF1"
       "al de tono]"},
      {"a", "[llamada de fax o datos atendida]"},
      {"H", "[llamada de datos atendida]"},
      {"R", "[ring]"},
  };
  std::string text = InputStream;
  // One pass for each code over the result of the pass before; the inserted texts contain no DLE
  // of their own.
  for (const auto& [code, shown] : kEvents)
    text = AddsVar::Var_Translate(text, kDLE + std::string(code), shown, 0);
  return text;
}
