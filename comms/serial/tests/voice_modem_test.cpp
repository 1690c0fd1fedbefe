/*
 * Checks the voice modem functions: the commands written for each of two dialects, the answers
 * taken from the replies, and the sample data played and recorded. Most tests run on a
 * ScriptedControl, whose responder reacts to each write by scheduling incoming text and whose
 * writes list is compared afterwards, with time read from a fake clock. The last test plays a
 * greeting through a real SerialPort to a scripted modem on a pseudo-terminal. In both directions
 * DLE marks control codes within the samples, so a DLE sample travels doubled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comms/adds_comms.h"
#include "comms/serial/serial_port.h"
#include "comms/serial/tests/serial_test_support.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "test_support/temp_dir.h"

using namespace serial_test;
using Texts = std::vector<std::string>;

namespace {

// As separate strings these can be joined to any text; within one literal, "\x105" would be read
// as a single, longer hex escape.
const std::string DLE = "\x10", ETX = "\x03", CRLF = "\r\n";

// A voice modem that echoes each command and answers OK.
void HayesModem(ScriptedControl& ctl) {
  // The responder keeps a reference to ctl, so it must not outlive that control. Only writes from
  // "AT" to CR LF are answered; samples, DLE ETX and commands ending in a bare CR get no reply.
  ctl.responder = [&ctl](const std::string& w) {
    if (w.rfind("AT", 0) == 0 && w.size() > 2 && w.substr(w.size() - 2) == CRLF)
      ctl.ArriveIn(20, w + "\r\nOK\r\n");
  };
}

// The commands written, without their line ends; other writes as they are.
Texts Commands(const ScriptedControl& ctl) {
  // Both CR LF and a bare CR are stripped, so the expected lists need not tell which ending a
  // command used.
  Texts out;
  for (const std::string& w : ctl.writes) {
    std::string c = w;
    if (c.rfind("AT", 0) == 0)
      while (!c.empty() && (c.back() == '\r' || c.back() == '\n')) c.pop_back();
    out.push_back(c);
  }
  return out;
}

// A little wave file: RIFF header, a "fmt " chunk, a "LIST" chunk of odd
// length (padded) and the samples.
std::string WaveFile(const std::string& samples) {
  auto le32 = [](uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  std::string fmt =
      std::string("\x01\x00\x01\x00", 4) + le32(8000) + le32(8000) + std::string("\x01\x00\x08\x00", 4);
  // The LIST chunk states length 3 but takes four bytes with its padding, so a reader that skips
  // only the stated length misses "data". The "fmt " chunk describes 8000 one-byte mono samples
  // per second.
  std::string body = "WAVE" + std::string("fmt ") + le32(16) + fmt + "LIST" + le32(3) + "abc" +
                     std::string(1, '\0') + "data" + le32(static_cast<uint32_t>(samples.size())) + samples;
  return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

class VoiceTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ctl.SetPortOpen(true);
    HayesModem(ctl);
  }
  double Since(pump::Millis t) const { return (clock.Now() - t) / 1000.0; }
  FakeClock clock{1000000, 1};
  ScriptedControl ctl;
  AddsComms adds;
};

// The answer is what remains without echo, result word and surrounding line ends. The filter is
// removed only at the start: "+FCLASS: " leaves "8", but the filter "8" leaves "+FCLASS: 8" whole.
// A numeric "0\r" comes back as the answer, and it too must end the wait early.
TEST_F(VoiceTest, SendCommandGivesTheAnswerWithoutEchoAndResult) {
  struct Case {
    const char* name;
    std::string command, reply;
    std::optional<std::string> filter;
    std::string answer;
  } cases[] = {
      {"echo and OK", "AT", "AT\r\n\r\nOK\r\n", std::nullopt, ""},
      {"error", "ATX9", "ERROR\r\n", std::nullopt, ""},
      {"information", "ATI3", "ATI3\r\n\r\nCX06833-V90\r\n\r\nOK\r\n", std::nullopt, "CX06833-V90"},
      {"filtered", "AT+FCLASS?", "\r\n+FCLASS: 8\r\n\r\nOK\r\n", std::string("+FCLASS: "), "8"},
      {"filter elsewhere", "AT+FCLASS?", "\r\n+FCLASS: 8\r\n\r\nOK\r\n", std::string("8"), "+FCLASS: 8"},
      {"numeric result", "ATV0", "0\r", std::nullopt, "0\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedControl modem;
    modem.SetPortOpen(true);
    modem.ArriveIn(0, "RING\r\n");  // pending before the command: thrown away
    Converse(modem, {{c.command + CRLF, c.reply}}, 30);
    pump::Millis start = clock.Now();
    EXPECT_EQ(AddsSerial::SERIAL_SendCommand(modem, c.command, c.filter), c.answer);
    EXPECT_LT(Since(start), 1.0);
  }
}

// DIALING is no final result, so the call waits out its limit and then still returns the text
// received, without the echo.
TEST_F(VoiceTest, SendCommandGivesUpAfterFiveSeconds) {
  ScriptedControl modem;
  modem.SetPortOpen(true);
  Converse(modem, {{"ATDT1" + CRLF, "ATDT1\r\n\r\nDIALING"}});
  pump::Millis start = clock.Now();
  EXPECT_EQ(AddsSerial::SERIAL_SendCommand(modem, "ATDT1"), "DIALING");
  EXPECT_GE(Since(start), 4.0);
  EXPECT_LE(Since(start), 5.5);
}

// On a closed port the calls fail before writing, and recording does not even create its file.
TEST_F(VoiceTest, AClosedPortSendsNothing) {
  ScriptedControl closed;
  std::string stream;
  EXPECT_EQ(AddsSerial::SERIAL_SendCommand(closed, "AT"), std::nullopt);
  EXPECT_FALSE(AddsSerial::SERIAL_TAPI_Init(closed));
  EXPECT_FALSE(AddsSerial::SERIAL_TAPI_Answer(closed, true));
  EXPECT_FALSE(AddsSerial::SERIAL_TAPI_SendDTMF(closed, "1", 100.0, 0.0));
  EXPECT_FALSE(AddsSerial::SERIAL_TAPI_PlayWav(closed, Path("x.wav")));
  EXPECT_FALSE(AddsSerial::SERIAL_TAPI_RecordWav(closed, Path("x.raw"), 1));
  EXPECT_FALSE(AddsSerial::SERIAL_TAPI_HangUp(closed));
  EXPECT_EQ(adds.SERIAL_TAPI_DecodeStream(closed, stream), std::nullopt);
  EXPECT_TRUE(closed.writes.empty());
  EXPECT_FALSE(osfile::Exists(Path("x.raw")));
}

// Sequences build on each other: answering begins with the complete init sequence, and hanging up
// ends with it, which the pctel dialect runs twice. Only the other dialect sends DLE ETX first
// when hanging up. The order is compared exactly, so a change to init shows up in all six cases.
TEST_F(VoiceTest, CommandSequencesOfBothDialects) {
  struct Case {
    const char* name;
    bool (*run)(SerialControl&, bool);
    bool pctel;
    Texts commands;
  } cases[] = {
      {"init conexant",
       AddsSerial::SERIAL_TAPI_Init,
       false,
       {"ATE1", "ATV1", "ATS0=0", "AT+FCLASS=8", "AT+VTD=10", "AT+VIT=6", "AT+VSM=130,8000,0,0", "AT+VLS=0",
        "AT+VLS=2"}},
      {"init pctel", AddsSerial::SERIAL_TAPI_Init, true, {"ATS0=0", "AT+FCLASS=8", "AT#CLS=8", "AT#VLS=4"}},
      {"answer conexant",
       AddsSerial::SERIAL_TAPI_Answer,
       false,
       {"ATE1", "ATV1", "ATS0=0", "AT+FCLASS=8", "AT+VTD=10", "AT+VIT=6", "AT+VSM=130,8000,0,0", "AT+VLS=0",
        "AT+VLS=2", "AT+VLS=1", "AT+VLS=17", "AT+VLS=12", "AT+VLS=7"}},
      {"answer pctel",
       AddsSerial::SERIAL_TAPI_Answer,
       true,
       {"ATS0=0", "AT+FCLASS=8", "AT#CLS=8", "AT#VLS=4", "AT+FCLASS=8", "ATA", "AT#VLS=4", "AT#CLS=8"}},
      {"hang up conexant",
       AddsSerial::SERIAL_TAPI_HangUp,
       false,
       {DLE + ETX, "ATH0", "AT+VLS=0", "ATE1", "ATV1", "ATS0=0", "AT+FCLASS=8", "AT+VTD=10", "AT+VIT=6",
        "AT+VSM=130,8000,0,0", "AT+VLS=0", "AT+VLS=2"}},
      {"hang up pctel",
       AddsSerial::SERIAL_TAPI_HangUp,
       true,
       {"ATH0", "ATS0=0", "AT+FCLASS=8", "AT#CLS=8", "AT#VLS=4", "ATS0=0", "AT+FCLASS=8", "AT#CLS=8",
        "AT#VLS=4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedControl modem;
    modem.SetPortOpen(true);
    HayesModem(modem);
    EXPECT_TRUE(c.run(modem, c.pctel));
    EXPECT_EQ(Commands(modem), c.commands);
  }
}

// The first dialect sends all digits in one command and counts in units of 10 ms: 100 becomes 10,
// 255 becomes 26, and a delay of 500 becomes "[,,50]" between digits. The pctel dialect sends one
// command per digit in units of 100 ms, so 120 becomes 1 and 250 becomes 3.
TEST_F(VoiceTest, TonesWithWholeNumbersWhateverTheLocale) {
  struct Case {
    const char* digits;
    double duration, delay;
    bool pctel;
    Texts commands;
  } cases[] = {
      {"123", 100, 0, false, {"AT+VLS=17", "AT+VTD=10", "AT+VTS=1,2,3"}},
      {"123", 100, 500, false, {"AT+VLS=17", "AT+VTD=10", "AT+VTS=1,[,,50],2,[,,50],3"}},
      {"9", 255, 0, false, {"AT+VLS=17", "AT+VTD=26", "AT+VTS=9"}},  // 25.5 units: no "25,5"
      {"*#", 120, 0, true, {"AT+FCLASS=8", "AT#VLS=4", "AT#VTS={*,1}", "AT#VTS={#,1}", "AT#CLS=8"}},
      {"5", 250, 0, true, {"AT+FCLASS=8", "AT#VLS=4", "AT#VTS={5,3}", "AT#CLS=8"}},
  };
  for (const Case& c : cases) {
    ScriptedControl modem;
    modem.SetPortOpen(true);
    HayesModem(modem);
    EXPECT_TRUE(AddsSerial::SERIAL_TAPI_SendDTMF(modem, c.digits, c.duration, c.delay, c.pctel));
    EXPECT_EQ(Commands(modem), c.commands) << c.digits;
  }
  // The durations as texts: the number at their start, "" as 0.
  ScriptedControl modem;
  modem.SetPortOpen(true);
  HayesModem(modem);
  EXPECT_TRUE(AddsSerial::SERIAL_TAPI_SendDTMF(modem, "12", std::string("80ms"), std::string(""), false));
  EXPECT_EQ(Commands(modem), (Texts{"AT+VLS=17", "AT+VTD=8", "AT+VTS=1,2"}));
}

// The pctel commands have no field for the delay, so it must show as elapsed time: three digits at
// 700 ms take at least 2.1 seconds.
TEST_F(VoiceTest, PctelTonesPauseBetweenThem) {
  pump::Millis start = clock.Now();
  EXPECT_TRUE(AddsSerial::SERIAL_TAPI_SendDTMF(ctl, "123", 100.0, 700.0, true));
  EXPECT_GE(Since(start), 3 * 0.7);
}

// The samples hold three DLE bytes, one alone and two adjacent, and each must be sent twice. The
// header and the other chunks must not reach the line. A repeat count of 0 sends no samples but
// still opens and closes the transfer.
TEST_F(VoiceTest, PlaysTheSamplesOfAWaveFileWithDleDoubled) {
  const std::string samples = std::string("\x80\x7F", 2) + DLE + "abc" + DLE + DLE + std::string(50, '\x81');
  ASSERT_TRUE(osfile::WriteAtomic(Path("saludo.wav"), WaveFile(samples)));
  std::string doubled;
  for (char c : samples) {
    doubled += c;
    if (c == '\x10') doubled += c;
  }
  struct Case {
    bool pctel, tone;
    int repeat;
    Texts before;
    Texts after;
  } cases[] = {
      {false, false, 1, {"AT+VLS=16", "AT+VTX"}, {DLE + ETX, "AT+VLS=7"}},
      {false,
       true,
       2,
       {"AT+VLS=17", "AT+VTS=[1000,1000,20]", "AT+VTS=[1500,1500,20]", "AT+VTS=[1000,1000,30]", "AT+VLS=16",
        "AT+VTX"},
       {DLE + ETX, "AT+VLS=7"}},
      {true,
       true,
       1,
       {"ATS0=0", "AT+FCLASS=8", "AT#CLS=8", "AT#VLS=4", "AT#VTS=[1000,1000,2]", "AT#VTS=[1500,1500,2]",
        "AT#VTS=[1000,1000,3]", "AT#VLS=4", "AT#VTX"},
       {DLE + ETX, "AT#VLS=4"}},
      {false, false, 0, {"AT+VLS=16", "AT+VTX"}, {DLE + ETX, "AT+VLS=7"}},
  };
  for (const Case& c : cases) {
    ScriptedControl modem;
    modem.SetPortOpen(true);
    HayesModem(modem);
    EXPECT_TRUE(AddsSerial::SERIAL_TAPI_PlayWav(modem, Path("saludo.wav"), c.tone, c.repeat, c.pctel));
    Texts all = Commands(modem);
    // Without this check the slices below could run outside the vector.
    ASSERT_GE(all.size(), c.before.size() + c.after.size());
    EXPECT_EQ(Texts(all.begin(), all.begin() + c.before.size()), c.before);
    EXPECT_EQ(Texts(all.end() - c.after.size(), all.end()), c.after);
    std::string data;
    // Whatever lies between the two command lists is sample data, written in pieces of at most 20
    // bytes.
    for (auto it = all.begin() + c.before.size(); it != all.end() - c.after.size(); ++it) {
      EXPECT_LE(it->size(), 20u);
      data += *it;
    }
    std::string expected;
    for (int i = 0; i < c.repeat; ++i) expected += doubled;
    EXPECT_EQ(data, expected);
  }
}

TEST_F(VoiceTest, PlaysAFileWithoutHeaderWholeAndStopsOnNoCarrier) {
  ASSERT_TRUE(osfile::WriteAtomic(Path("raw.ulaw"), std::string(100, 'r')));
  EXPECT_TRUE(AddsSerial::SERIAL_TAPI_PlayWav(ctl, Path("raw.ulaw")));
  std::string data;
  for (const std::string& w : ctl.writes)
    if (w[0] == 'r') data += w;
  EXPECT_EQ(data, std::string(100, 'r'));

  // The caller hangs up after the second piece: the rest of that
  // repetition is not sent, the next repetition starts again.
  ScriptedControl modem;
  modem.SetPortOpen(true);
  int pieces = 0;
  modem.responder = [&](const std::string& w) {
    if (w[0] == 'r' && ++pieces == 2) modem.ArriveIn(0, "\r\nNO CARRIER\r\n");
  };
  EXPECT_TRUE(AddsSerial::SERIAL_TAPI_PlayWav(modem, Path("raw.ulaw"), false, 2));
  // 100 bytes make five pieces of 20. The first repetition stops after two and the second sends
  // all five, as NO CARRIER arrives only once.
  EXPECT_EQ(pieces, 2 + 5);
}

TEST_F(VoiceTest, RecordsTheSamplesAfterConnect) {
  ScriptedControl modem;
  modem.SetPortOpen(true);
  const std::string samples1 = std::string("\x01\x02", 2) + DLE + DLE + "xy";  // a DLE sample, doubled
  const std::string samples2 = std::string(40000, '\x7F');
  HayesModem(modem);
  // The plain responder is copied before it is replaced, so the new one can pass on every command
  // except AT+VRX, which needs CONNECT and samples instead of OK.
  auto hayes = modem.responder;
  modem.responder = [&](const std::string& w) {
    if (w != "AT+VRX\r\n") return hayes(w);
    modem.ArriveIn(50, "AT+VRX\r\n");
    modem.ArriveIn(100, "\r\nCONNECT\r\n" + samples1);
    modem.ArriveIn(200,
                   DLE + "5" + samples2 + DLE + "s" + "z");  // a tone and silence reported among the samples
  };
  pump::Millis start = clock.Now();
  ASSERT_TRUE(osfile::WriteAtomic(Path("rec.raw"), "old content"));
  EXPECT_TRUE(AddsSerial::SERIAL_TAPI_RecordWav(modem, Path("rec.raw"), 2.6));
  // The 2.6 seconds asked for are rounded to 3.
  EXPECT_GE(Since(start), 3.0);
  EXPECT_LE(Since(start), 4.5);
  std::string file;
  ASSERT_EQ(osfile::ReadAll(Path("rec.raw"), file), osfile::ReadStatus::Ok);
  // The file starts after the CONNECT line and replaces the old content. DLE DLE became one DLE,
  // while the codes DLE "5" and DLE "s" are gone and the "z" behind them is kept.
  EXPECT_EQ(file, std::string("\x01\x02", 2) + DLE + "xy" + samples2 + "z");
  EXPECT_EQ(Commands(modem), (Texts{"AT+VLS=16", "AT+VRX", DLE + ETX, "AT+VLS=7"}));

  // Nothing recorded: an empty file.
  ScriptedControl quiet;
  quiet.SetPortOpen(true);
  HayesModem(quiet);
  auto answers = quiet.responder;
  // In this dialect AT#VRX ends in a bare CR, which the plain responder ignores, so CONNECT is the
  // only reply and no OK can end up among the samples.
  quiet.responder = [&](const std::string& w) {
    if (w == "AT#VRX\r") quiet.ArriveIn(50, "\r\nCONNECT\r\n");
    answers(w);
  };
  EXPECT_TRUE(AddsSerial::SERIAL_TAPI_RecordWav(quiet, Path("quiet.raw"), 1, true));
  ASSERT_EQ(osfile::ReadAll(Path("quiet.raw"), file), osfile::ReadStatus::Ok);
  EXPECT_EQ(file, "");
  EXPECT_EQ(Commands(quiet), (Texts{"AT#VLS=4", "AT#VSP=255", "AT#VRX", DLE + ETX, "AT#VLS=4"}));
}

// Codes are case-sensitive: "h" is a local telephone cut off, "H" an answered data call. Digits,
// "#" and "*" lose their DLE, "/" and "~" vanish with it, and an unknown code such as "x" keeps
// it. A stream that is not empty is left unchanged.
TEST_F(VoiceTest, EventCodesAsText) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {DLE + "R" + DLE + "5" + DLE + "s", "[ring]5[timeout por silencio]"},
      {DLE + "x", DLE + "x"},
      {DLE + "/" + DLE + "~" + DLE + "#" + DLE + "*", "#*"},
      {DLE + "b" + DLE + "d", W("[señal de ocupado][señal de tono]")},
      {DLE + "e" + DLE + "c" + DLE + "h" + DLE + "q",
       "[llamada de datos][llamada de fax][telefono local cortado][timeout por inactividad]"},
      {DLE + "a" + DLE + "H" + "plain", "[llamada de fax o datos atendida][llamada de datos atendida]plain"},
  };
  for (const Case& c : cases) {
    std::string stream = c.in;
    EXPECT_EQ(adds.SERIAL_TAPI_DecodeStream(ctl, stream), c.out);
    EXPECT_EQ(stream, c.in);
  }
  // An empty stream is read from the line first and kept in the caller's variable.
  ScriptedControl line;
  ASSERT_TRUE(adds.SERIAL_Connect(line, 1, 9600, 8, true, 1, "", "", 45));
  line.ArriveIn(100, DLE + "R" + DLE + "R");
  std::string stream;
  EXPECT_EQ(adds.SERIAL_TAPI_DecodeStream(line, stream), "[ring][ring]");
  EXPECT_EQ(stream, DLE + "R" + DLE + "R");
}

// A call answered and a greeting played to a voice modem on a pseudo-terminal
// line: the modem answers its commands, says CONNECT to the transfer and
// takes samples until DLE ETX.
TEST(VoiceSession, PlaysAGreetingOverAPseudoTerminal) {
  char dir[] = "/tmp/ostrevo-voice-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  std::string samples;
  // As 37 is odd, the samples run through all 256 byte values, DLE and ETX included. The sample
  // after each DLE is 16 + 37 = 53, so DLE ETX cannot occur before the real end of the transfer.
  for (int i = 0; i < 3000; ++i) samples += static_cast<char>((i * 37) % 256);
  const std::string wav = std::string(dir) + "/saludo.wav";
  ASSERT_TRUE(osfile::WriteAtomic(wav, WaveFile(samples)));

  FastClock clock{FastClock::SkipSleeps{}};
  PtyLine line;
  std::string heard;
  line.Play([&](PtyLine& modem) {
    for (;;) {
      std::string cmd = modem.Expect("\r\n", 10000);
      // The transfer command leaves the loop without an OK, since CONNECT has to be its answer.
      if (cmd.find("AT+VTX") != std::string::npos) break;
      modem.Send(cmd + "\r\nOK\r\n");
    }
    modem.Send("\r\nCONNECT\r\n");
    std::string stream = modem.Expect(DLE + ETX, 20000);
    stream.resize(stream.size() - 2);
    bool dle = false;
    for (char c : stream) {
      // This undoes the doubling: DLE DLE counts as one sample, and DLE before any other byte is
      // dropped with that byte.
      if (dle) {
        dle = false;
        if (c == '\x10') heard += c;
      } else if (c == '\x10') {
        dle = true;
      } else {
        heard += c;
      }
    }
    std::string end = modem.Expect("\r\n");
    modem.Send("\r\nOK\r\n");
    if (end.find("AT+VLS=7") == std::string::npos) throw std::runtime_error("end: " + end);
  });
  SerialPort port;
  AddsComms adds;
  ASSERT_TRUE(adds.SERIAL_Connect(port, PtyLine::kPort, 115200, 8, true, 1, "", "", 45));
  EXPECT_TRUE(AddsSerial::SERIAL_TAPI_PlayWav(port, wav));
  // The script fills heard and reports its failures through Error, so both are read only after it
  // has ended.
  line.Join();
  EXPECT_EQ(line.Error(), "");
  EXPECT_EQ(heard, samples);
  std::filesystem::remove_all(dir);
}

}  // namespace
