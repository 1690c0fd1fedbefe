/*
 * Checks the TAP paging dialogue of AddsComms: wake-up and log-on, one checksummed block per page,
 * and log-off. Most tests pair a scripted control with Converse(), which answers a write only if
 * it equals the next expected one, so a single wrong byte shows up as silence. The last test plays
 * a whole session over a pseudo-terminal, with a paging terminal on its own thread that works out
 * the checksum independently.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comms/adds_comms.h"
#include "comms/serial/serial_port.h"
#include "comms/serial/tests/serial_test_support.h"
#include "core/base/win1252.h"

using namespace serial_test;

namespace {

const std::string STX = "\x02", ETX = "\x03", EOT = "\x04", ACK = "\x06", NAK = "\x15", ESC = "\x1B",
                  RS = "\x1E", CR = "\r";

// The block checksum as the paging terminal computes it: the low 12 bits
// of the byte sum, as three characters '0' + nibble.
std::string TerminalChecksum(const std::string& block) {
  unsigned sum = 0;
  // Bytes are added as unsigned; as signed characters 0xFF could count as -1.
  for (unsigned char c : block) sum += c;
  std::string s;
  // The highest nibble comes first, and values above 9 run on into the characters after '9'. STX
  // "1234" CR "HI" CR ETX adds up to 378, which is 0x17A and gives "17:".
  for (int shift : {8, 4, 0}) s += static_cast<char>('0' + ((sum >> shift) & 0xF));
  return s;
}

// The 33 bytes of 0xFF add up to 8415, or 0x20DF; the leading 2 is dropped and 0DF becomes "0=?".
TEST(TapCheckSum, ThreeCharactersOfTheLowTwelveBits) {
  struct Case {
    std::string block;
    const char* sum;
  } cases[] = {
      {"", "000"},
      {STX + "1234" + CR + "HI" + CR + ETX, "17:"},
      {STX + "123" + CR + "ABC" + CR + ETX, "17;"},
      {std::string(33, '\xFF'), "0=?"},           // 8415: the bits above 4095 are lost
      {std::string(16, '\xFF') + "\x10", "000"},  // exactly 4096
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddsSerial::TAP_CheckSum(c.block), c.sum) << PtyLine::Escaped(c.block);
}

struct TapTest : ::testing::Test {
  FakeClock clock{1000000, 1};
  ScriptedControl ctl;
  AddsComms adds;
  bool Init(const std::string& password = "secret") {
    // Neither modem set-up nor number is given, so the first thing written is the wake-up CR.
    return adds.TAP_InitDialog(ctl, 2, 1200, 7, false, 1, "", "", password);
  }
  double Since(pump::Millis t) const { return (clock.Now() - t) / 1000.0; }
};

TEST_F(TapTest, LogsOnWithThePasswordAfterTheWakeUp) {
  // The go-ahead ESC "[p" may follow other text, here a version line and an ACK, and must still be
  // found.
  Converse(ctl, {{CR, "ID="}, {ESC + "PG1secret" + CR, "110 1.8" + CR + ACK + CR + ESC + "[p" + CR}});
  EXPECT_TRUE(Init());
  EXPECT_EQ(ctl.writes, (std::vector<std::string>{CR, ESC + "PG1secret" + CR}));
  EXPECT_EQ(ctl.settings, "1200,E,7,1");
  EXPECT_TRUE(ctl.PortOpen());
}

TEST_F(TapTest, EmptyPasswordAndSlowWakeUpsAreRetried) {
  // The terminal misses the first wake-up and the first log-on.
  Converse(ctl, {{CR, ""}, {CR, "ID="}, {ESC + "PG1" + CR, NAK + CR}, {ESC + "PG1" + CR, ESC + "[p" + CR}});
  EXPECT_TRUE(Init(""));
  // A refused log-on repeats only the log-on; the wake-up is not sent again.
  EXPECT_EQ(ctl.writes, (std::vector<std::string>{CR, CR, ESC + "PG1" + CR, ESC + "PG1" + CR}));
}

TEST_F(TapTest, ASilentTerminalCostsThreeWakeUpsAndClosesTheLine) {
  pump::Millis start = clock.Now();
  EXPECT_FALSE(Init());
  EXPECT_EQ(ctl.writes, (std::vector<std::string>{CR, CR, CR}));
  // Each unanswered wake-up costs between 2 and about 3 seconds.
  EXPECT_GE(Since(start), 6.0);
  EXPECT_LE(Since(start), 9.5);
  EXPECT_FALSE(ctl.PortOpen());
  adds.SERIAL_CancelOperation(true);
  EXPECT_FALSE(adds.SERIAL_CancelOperation());  // the failed log-on disconnected
}

// A terminal that answers the wake-up with a stream that never ends (and
// never says "ID") costs three bounded reads, and the line is closed as for
// a silent one; before its stream ends by itself.
TEST_F(TapTest, ATerminalThatKeepsSendingFailsAsASilentOne) {
  constexpr pump::Millis kStreamMs = 600000;
  bool streaming = false;
  ctl.responder = [&](const std::string& written) {
    // Only the first wake-up starts the stream. Scheduling it again would put earlier times behind
    // later ones in a queue that is served from the front.
    if (written != CR || streaming) return;
    streaming = true;
    // Texts 500 ms apart leave no silence long enough to end an extended read, so only the upper
    // limit on a read can stop it.
    for (pump::Millis at = 0; at < kStreamMs; at += 500) ctl.ArriveIn(at, "\x1B?");
  };
  const pump::Millis start = clock.Now();
  EXPECT_FALSE(Init());
  EXPECT_TRUE(streaming);
  // 37 seconds in all: three reads of up to 10 and 7 to spare, far below the 600 the stream lasts.
  EXPECT_LT(Since(start), 3 * (9 + 1) + 6 + 1);
  EXPECT_EQ(ctl.writes, (std::vector<std::string>{CR, CR, CR}));
  EXPECT_FALSE(ctl.PortOpen());
}

TEST_F(TapTest, ARefusedPasswordFailsAfterThreeTries) {
  Converse(ctl, {{CR, "ID="},
                 {ESC + "PG1bad" + CR, ESC + EOT + CR},
                 {ESC + "PG1bad" + CR, ESC + EOT + CR},
                 {ESC + "PG1bad" + CR, ESC + EOT + CR}});
  EXPECT_FALSE(Init("bad"));
  // One wake-up and three log-ons; a plain refusal does not cut the tries short.
  EXPECT_EQ(ctl.writes.size(), 4u);
  EXPECT_FALSE(ctl.PortOpen());
}

TEST_F(TapTest, PageBlockAndTheTerminalsAnswer) {
  struct Case {
    const char* name;
    std::string reply;
    bool accepted;
  } cases[] = {
      {"ack", ACK + CR, true},
      {"nak", NAK + CR, false},
      {"abandoned", RS + CR, false},
      {"both: counts as accepted", NAK + CR + ACK + CR, true},
      {"ack without its CR", ACK, false},
      {"silence", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedControl port;
    port.SetPortOpen(true);
    const std::string block = STX + "5551234" + CR + "Grua en camino" + CR + ETX;
    // The checksum covers the block from STX through ETX; the closing CR comes after it and is not
    // counted.
    const std::string wire = block + TerminalChecksum(block) + CR;
    Converse(port, {{wire, c.reply}});
    std::string message = "Grua en camino";
    EXPECT_EQ(adds.TAP_SendMsg(port, "5551234", message), c.accepted);
    // A refused or unanswered page is not sent again here, so repeating it is up to the caller.
    EXPECT_EQ(port.writes, std::vector<std::string>{wire});  // sent once, never repeated
    // The line stays open whatever the answer, so further pages can follow.
    EXPECT_TRUE(port.PortOpen());
  }
}

TEST_F(TapTest, ReplyTimeGrowsWithTheMessage) {
  ctl.SetPortOpen(true);
  struct Case {
    size_t length;
    // One second for every 50 characters of the message, rounded down, but at least 10: 549 still
    // gets 10 and 700 gets 14.
    double seconds;
  } cases[] = {{20, 10}, {549, 10}, {700, 14}};
  for (const Case& c : cases) {
    std::string message(c.length, 'x');
    pump::Millis start = clock.Now();
    EXPECT_FALSE(adds.TAP_SendMsg(ctl, "1", message));
    EXPECT_GE(Since(start), c.seconds - 1);
    EXPECT_LE(Since(start), c.seconds + 0.5);
  }
}

TEST_F(TapTest, FilteringReplacesTheCallersMessageEvenWhenTheSendFails) {
  std::string message = W("Camión ñandú\r\nfin");
  // The message is filtered in place before the send is found impossible, so the caller's text
  // changes even though the result is false.
  EXPECT_FALSE(adds.TAP_SendMsg(ctl, "1", message, true));  // port closed
  // Accented letters lose their marks and the CR LF pair becomes a single space. A CR left in the
  // text would look like the one that ends a field of the block.
  EXPECT_EQ(message, "Camion nandu fin");

  ctl.SetPortOpen(true);
  std::string kept = W("Camión");
  // Filtering is off by default: the caller's text stays as it was and the accented byte goes out
  // unchanged.
  adds.TAP_SendMsg(ctl, "1", kept);
  EXPECT_EQ(kept, W("Camión"));
  EXPECT_NE(ctl.written.find(W("Camión")), std::string::npos);
}

TEST_F(TapTest, LogOff) {
  struct Case {
    std::string reply;
    // Only ESC EOT with its CR confirms the log-off; without the CR it counts as unconfirmed, yet
    // the port is closed in all three rows.
    bool confirmed;
  } cases[] = {{ESC + EOT + CR, true}, {"\x1b\x04", false}, {"", false}};
  for (const Case& c : cases) {
    ScriptedControl port;
    port.SetPortOpen(true);
    Converse(port, {{EOT + CR, c.reply}});
    AddsComms a;
    EXPECT_EQ(a.TAP_CloseDialog(port), c.confirmed);
    EXPECT_FALSE(port.PortOpen());
  }
  // A log-off that cannot be sent leaves the line open.
  ScriptedControl open;
  // A real connect is needed here, because a cancel is ignored unless adds is in use.
  ASSERT_TRUE(adds.SERIAL_Connect(open, 1, 9600, 8, true, 1, "", "", 45));
  adds.SERIAL_CancelOperation(true);
  EXPECT_FALSE(adds.TAP_CloseDialog(open));
  EXPECT_TRUE(open.PortOpen());
}

// A whole session against a paging terminal on a pseudo-terminal line,
// played from the protocol: "ID=" to the wake-up, the go-ahead "[p" after
// the log-on, ACK or NAK per block after checking its checksum.
TEST(TapSession, OverAPseudoTerminal) {
  FastClock clock{FastClock::SkipSleeps{}};
  PtyLine line;
  std::vector<std::string> pages;
  line.Play([&](PtyLine& t) {
    t.Expect(CR);
    t.Send("ID=");
    if (t.Expect(CR) != ESC + "PG1A1B2C3" + CR) throw std::runtime_error("log-on");
    t.Send("110 1.8" + CR + ACK + CR + ESC + "[p" + CR);
    for (int i = 0; i < 2; ++i) {
      // The block is read up to ETX and the checksum up to CR. This split works because checksum
      // characters lie between '0' and '?' and can never be a CR.
      std::string block = t.Expect(ETX);
      std::string sum = t.Expect(CR);
      bool good = block.size() > 1 && block[0] == '\x02' && sum == TerminalChecksum(block) + CR;
      // Drops STX and ETX, leaving the pager number and the message, each with its CR.
      pages.push_back(block.substr(1, block.size() - 2));
      t.Send(good ? ACK + CR : NAK + CR);
    }
    t.Expect(EOT + CR);
    t.Send(ESC + EOT + CR);
  });
  SerialPort port;
  AddsComms adds;
  ASSERT_TRUE(adds.TAP_InitDialog(port, PtyLine::kPort, 9600, 8, true, 1, "", "", "A1B2C3"));
  std::string first = "Servicio 123", second = W("Atención: grúa");
  EXPECT_TRUE(adds.TAP_SendMsg(port, "4471", first));
  EXPECT_TRUE(adds.TAP_SendMsg(port, "4472", second, true));
  EXPECT_TRUE(adds.TAP_CloseDialog(port));
  EXPECT_FALSE(port.PortOpen());
  // The terminal thread fills pages without a lock, so it must have ended before the list is
  // compared.
  line.Join();
  EXPECT_EQ(line.Error(), "");
  // Only the second page was sent with filtering on, so its accents are gone.
  EXPECT_EQ(pages, (std::vector<std::string>{"4471\rServicio 123\r", "4472\rAtencion: grua\r"}));
}

}  // namespace
