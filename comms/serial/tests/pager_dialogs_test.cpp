/*
 * Checks the SKYTEL and ZETRON pager dialogs of AddsComms by playing the paging service's side of
 * the conversation. Most tests give a ScriptedControl a list of steps, each an expected write with
 * the reply it brings, and then compare the result and the complete list of writes. A fake clock
 * lets them measure time limits in simulated time. The last two tests run log-on, message and
 * log-off in that order through a real SerialPort on a pseudo-terminal, with the service's script
 * at the other end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comms/adds_comms.h"
#include "comms/serial/serial_port.h"
#include "comms/serial/tests/serial_test_support.h"
#include "core/base/win1252.h"

using namespace serial_test;
using Writes = std::vector<std::string>;

namespace {

const std::string CRLF = "\r\n";
// The service ends its lines LF CR, so every prompt follows a CR.
const std::string PAGER = "\n\rPAGER ID: ", FUNCTION = "\n\rFUNCTION: ",
                  MESSAGE = "\n\rENTER ALPHA MESSAGE: ", SEND = "\n\rSEND ?: ";

// The shared control is opened before each test, for the dialogs that start on a line already
// connected. Log-on tests declare controls of their own and leave them closed, because opening the
// port is part of what the log-on does.
struct PagerTest : ::testing::Test {
  FakeClock clock{1000000, 1};
  ScriptedControl ctl;
  AddsComms adds;
  void SetUp() override { ctl.SetPortOpen(true); }
  // Clock readings are in milliseconds; the limits in the tests are in seconds.
  double Since(pump::Millis t) const { return (clock.Now() - t) / 1000.0; }
};

// --- SKYTEL ------------------------------------------------------------------

TEST_F(PagerTest, SkytelLogOnTakesThePagerAtThePrompt) {
  // The log-on sends a bare line end to draw the pager prompt, then the pager number, and succeeds
  // at the function prompt.
  ScriptedControl line;
  Converse(line, {{CRLF, "WELCOME" + PAGER}, {"4471" + CRLF, FUNCTION}});
  EXPECT_TRUE(adds.SKYTEL_InitDialog(line, 1, 2400, 8, true, 1, "", "", "4471"));
  EXPECT_EQ(line.writes, (Writes{CRLF, "4471" + CRLF}));

  // With no reply at all the line end goes out three times, the pager number is not sent, and the
  // port is closed again.
  ScriptedControl silent;
  EXPECT_FALSE(adds.SKYTEL_InitDialog(silent, 1, 2400, 8, true, 1, "", "", "4471"));
  EXPECT_EQ(silent.writes, (Writes{CRLF, CRLF, CRLF}));
  EXPECT_FALSE(silent.PortOpen());
}

TEST_F(PagerTest, SkytelAnswersThePromptsInTurn) {
  // The steps pair what the dialog must write with the service's reply; the writes are the exact
  // sequence expected. A "Y" with no step of its own gets no reply, and those cases still expect
  // true: the message counts as sent without a closing answer.
  struct Case {
    const char* name;
    std::vector<Step> service;
    Writes writes;
    bool sent;
  } cases[] = {
      {"in order",
       {{"1" + CRLF, MESSAGE}, {"Hola" + CRLF, SEND}, {"Y" + CRLF, "\r\nOK" + FUNCTION}},
       {"1" + CRLF, "Hola" + CRLF, "Y" + CRLF},
       true},
      {"confirmation without CR before it",
       {{"1" + CRLF, MESSAGE}, {"Hola" + CRLF, "Hola SEND ?: "}},
       {"1" + CRLF, "Hola" + CRLF, "Y" + CRLF},
       true},
      {"asks for the pager again",
       {{"1" + CRLF, PAGER}, {"4471" + CRLF, FUNCTION}, {"1" + CRLF, MESSAGE}, {"Hola" + CRLF, SEND}},
       {"1" + CRLF, "4471" + CRLF, "1" + CRLF, "Hola" + CRLF, "Y" + CRLF},
       true},
      {"send prompt out of turn is refused",
       {{"1" + CRLF, SEND}, {"N" + CRLF, FUNCTION}, {"1" + CRLF, MESSAGE}, {"Hola" + CRLF, SEND}},
       {"1" + CRLF, "N" + CRLF, "1" + CRLF, "Hola" + CRLF, "Y" + CRLF},
       true},
      {"function prompt again",
       {{"1" + CRLF, FUNCTION}, {"1" + CRLF, MESSAGE}, {"Hola" + CRLF, SEND}},
       {"1" + CRLF, "1" + CRLF, "Hola" + CRLF, "Y" + CRLF},
       true},
      {"the message is always answered by the function prompt",
       {{"1" + CRLF, MESSAGE},
        {"Hola" + CRLF, FUNCTION},
        {"1" + CRLF, MESSAGE},
        {"Hola" + CRLF, FUNCTION},
        {"1" + CRLF, MESSAGE},
        {"Hola" + CRLF, FUNCTION},
        {"1" + CRLF, MESSAGE},
        {"Hola" + CRLF, FUNCTION}},
       {"1" + CRLF, "Hola" + CRLF, "1" + CRLF, "Hola" + CRLF, "1" + CRLF, "Hola" + CRLF, "1" + CRLF,
        "Hola" + CRLF},
       false},
      {"unknown answer", {{"1" + CRLF, "\r\nINVALID"}}, {"1" + CRLF}, false},
      {"pager refused",
       {{"1" + CRLF, PAGER}, {"4471" + CRLF, "\r\nBAD ID"}},
       {"1" + CRLF, "4471" + CRLF},
       false},
      {"message refused",
       {{"1" + CRLF, MESSAGE}, {"Hola" + CRLF, "\r\nTOO LONG"}},
       {"1" + CRLF, "Hola" + CRLF},
       false},
  };
  // The writes are compared whole, so a surplus or missing answer fails the case too. When the
  // message keeps bringing back the function prompt, the dialog must give up after four rounds of
  // "1" and "Hola", eight writes in all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedControl line;
    line.SetPortOpen(true);
    Converse(line, c.service);
    std::string message = "Hola";
    EXPECT_EQ(adds.SKYTEL_SendMsg(line, "4471", message), c.sent);
    EXPECT_EQ(line.writes, c.writes);
    // A refused message leaves the port open as well; hanging up is left to the log-off.
    EXPECT_TRUE(line.PortOpen());
  }
}

TEST_F(PagerTest, SkytelFiltersTheMessageAndWaitsLongerForLongOnes) {
  std::string message = W("Grúa\r\nen ruta ñ") + std::string(400, 'x');
  // Only the menu choice gets a reply, so the time measured is nearly all spent waiting for an
  // answer to the message.
  Converse(ctl, {{"1" + CRLF, MESSAGE}});
  pump::Millis start = clock.Now();
  EXPECT_FALSE(adds.SKYTEL_SendMsg(ctl, "1", message));
  // The service never confirms: the 20-second wait for the message's answer
  // follows the 1 to 2 seconds of the menu's reply.
  EXPECT_GE(Since(start), 19 + 1);
  EXPECT_LE(Since(start), 20 + 2.5);
  // The filter works on the caller's own string, even though sending failed: CR LF turns into one
  // space and the accented letters into plain ones.
  EXPECT_EQ(message, "Grua en ruta n" + std::string(400, 'x'));
}

// The log-off reports true only when the service's farewell is recognised, but closes the port in
// both cases.
TEST_F(PagerTest, SkytelLogOff) {
  Converse(ctl, {{"99" + CRLF, "\r\nDisconnecting\r\n"}});
  EXPECT_TRUE(adds.SKYTEL_CloseDialog(ctl));
  EXPECT_FALSE(ctl.PortOpen());
  ScriptedControl other;
  other.SetPortOpen(true);
  // The same word without line ends around it does not count as the farewell.
  Converse(other, {{"99" + CRLF, "Disconnecting"}});
  EXPECT_FALSE(adds.SKYTEL_CloseDialog(other));
  EXPECT_FALSE(other.PortOpen());
}

// --- ZETRON ------------------------------------------------------------------

const std::string CR = "\r";

// A carriage return must bring "ID=", and "C" must then bring the format prompt. The last
// argument, filled here and empty in the second half, appears in neither list of writes.
TEST_F(PagerTest, ZetronLogOnWakesTheTerminalAndAsksForTheFormat) {
  ScriptedControl line;
  Converse(line, {{CR, "\r\nID="}, {"C" + CR, "\r\nMessage Entry\r\nFormat ?"}});
  EXPECT_TRUE(adds.ZETRON_InitDialog(line, 1, 1200, 7, false, 1, "", "", "unused"));
  EXPECT_EQ(line.writes, (Writes{CR, "C" + CR}));

  // The terminal wakes at the first carriage return, so that is not repeated; the unanswered "C"
  // is tried three times before the port is closed.
  ScriptedControl noFormat;
  Converse(noFormat, {{CR, "ID="}});
  EXPECT_FALSE(adds.ZETRON_InitDialog(noFormat, 1, 1200, 7, false, 1, "", "", ""));
  EXPECT_EQ(noFormat.writes, (Writes{CR, "C" + CR, "C" + CR, "C" + CR}));
  EXPECT_FALSE(noFormat.PortOpen());
}

TEST_F(PagerTest, ZetronAnswersWhicheverPromptTheTerminalShows) {
  // The code packs three answers: the first character for the format prompt, the last for the
  // function prompt and whatever lies between for the capcode. "A12345B" gives "A", "12345" and
  // "B"; "A7" leaves the capcode empty, so a bare carriage return is sent; "A" alone is refused
  // before anything is written.
  struct Case {
    const char* name;
    const char* code;
    std::vector<Step> terminal;
    Writes writes;
    bool accepted;
  } cases[] = {
      {"in order",
       "A12345B",
       {{"A" + CR, "Capcode ?"},
        {"12345" + CR, "Function ?"},
        {"B" + CR, "Message ?"},
        {"Hola" + CR, "Alpha (Y/N) ?"},
        {"Y" + CR, "Page Now (Y/N) ?"},
        {"Y" + CR, "Enter C to confirm"},
        {"C" + CR, "* Message Accepted *"},
        {"C" + CR, "Format ?"}},
       {"A" + CR, "12345" + CR, "B" + CR, "Hola" + CR, "Y" + CR, "Y" + CR, "C" + CR, "C" + CR},
       true},
      {"repeated prompt gets the value again",
       "A12345B",
       {{"A" + CR, "Capcode ?"},
        {"12345" + CR, "Invalid\r\nCapcode ?"},
        {"12345" + CR, "Function ?"},
        {"B" + CR, "Message ?"},
        {"Hola" + CR, "Alpha (Y/N) ?"},
        {"Y" + CR, "Page Now (Y/N) ?"},
        {"Y" + CR, "* Message Accepted *"},  // only the acceptance: not the message prompt
        {"C" + CR, "* Message Accepted *"}},
       {"A" + CR, "12345" + CR, "12345" + CR, "B" + CR, "Hola" + CR, "Y" + CR, "Y" + CR, "C" + CR, "C" + CR},
       true},
      {"page-now prompt out of turn is escaped",
       "A12345B",
       {{"A" + CR, "Page Now (Y/N) ?"}, {"N" + CR, ""}, {"C" + CR, "Bye"}},
       {"A" + CR, "N" + CR, "C" + CR},
       false},
      {"confirm escapes prompts until accepted",
       "A12345B",
       {{"A" + CR, "Invalid"},
        {"C" + CR, "Function ?"},
        {CR, ""},
        {"C" + CR, "Alpha (Y/N) ?"},
        {"N" + CR, ""},
        {"C" + CR, "* Message Accepted *"}},
       {"A" + CR, "C" + CR, CR, "C" + CR, "N" + CR, "C" + CR, "C" + CR},
       true},
      {"two-character code: empty capcode",
       "A7",
       {{"A" + CR, "Capcode ?"},
        {CR, "Function ?"},
        {"7" + CR, "Message ?"},
        {"Hola" + CR, "Alpha (Y/N) ?"},
        {"Y" + CR, "Page Now (Y/N) ?"},
        {"Y" + CR, "ok"},
        {"C" + CR, "* Message Accepted *"}},
       {"A" + CR, CR, "7" + CR, "Hola" + CR, "Y" + CR, "Y" + CR, "C" + CR, "C" + CR},
       true},
      {"code too short", "A", {}, {}, false},
  };
  // Accepted cases end with two "C" writes: the one answered by the acceptance text and one more
  // after it. While confirming, a prompt that gets in the way is escaped first, "Function ?" with
  // a bare carriage return and a Y/N question with "N", and then "C" is tried again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedControl line;
    line.SetPortOpen(true);
    Converse(line, c.terminal);
    std::string message = "Hola";
    EXPECT_EQ(adds.ZETRON_SendMsg(line, c.code, message), c.accepted);
    EXPECT_EQ(line.writes, c.writes);
  }
}

TEST_F(PagerTest, ZetronGivesUpAfterAMinuteOfFormatPrompts) {
  // Every write is answered with the format prompt 50 ms later, so the dialog keeps getting
  // replies without advancing and only the overall time limit can end it.
  ctl.responder = [&](const std::string&) { ctl.ArriveIn(50, "Format ?"); };
  std::string message = W("Señal");
  pump::Millis start = clock.Now();
  EXPECT_FALSE(adds.ZETRON_SendMsg(ctl, "A1B", message));
  EXPECT_GE(Since(start), 59);
  EXPECT_LE(Since(start), 63);  // the last reply in progress may end a little later
  // The message is filtered in place even when the page is not accepted.
  EXPECT_EQ(message, "Senal");
}

TEST_F(PagerTest, ZetronLogOffSendsACarriageReturn) {
  EXPECT_TRUE(adds.ZETRON_CloseDialog(ctl));
  EXPECT_EQ(ctl.written, CR);
  EXPECT_FALSE(ctl.PortOpen());
  // The first call closed the port, so the second has no line to log off from and must return
  // false.
  EXPECT_FALSE(adds.ZETRON_CloseDialog(ctl));  // nothing to send on a closed line
}

// Whole sessions against the two services on a pseudo-terminal line.
TEST(PagerSession, SkytelOverAPseudoTerminal) {
  FastClock clock{FastClock::SkipSleeps{}};
  PtyLine line;
  // The service's side, in the order the dialog must follow. An exception thrown in here stands
  // for a wrong message from the client.
  line.Play([](PtyLine& s) {
    s.Expect(CRLF);
    s.Send("SKYTEL MESSAGING" + PAGER);
    s.Expect("4471" + CRLF);
    s.Send(FUNCTION);
    s.Expect("1" + CRLF);
    s.Send(MESSAGE);
    // Reads up to the line end and compares the whole line, which proves that the accent was
    // removed before sending and that nothing else came along.
    if (s.Expect(CRLF) != "Grua en Av. Lima" + CRLF) throw std::runtime_error("message");
    s.Send(SEND);
    s.Expect("Y" + CRLF);
    s.Send("\r\nMESSAGE SENT" + FUNCTION);
    s.Expect("99" + CRLF);
    s.Send("\r\nDisconnecting\r\n");
  });
  SerialPort port;
  AddsComms adds;
  // The remaining calls need a logged-on line, so a failure here ends the test.
  ASSERT_TRUE(adds.SKYTEL_InitDialog(port, PtyLine::kPort, 9600, 8, true, 1, "", "", "4471"));
  std::string message = W("Grúa en Av. Lima");
  EXPECT_TRUE(adds.SKYTEL_SendMsg(port, "4471", message));
  EXPECT_TRUE(adds.SKYTEL_CloseDialog(port));
  // The service's script has to finish before its error text is checked; an empty text means that
  // it ran to the end without complaint.
  line.Join();
  EXPECT_EQ(line.Error(), "");
}

TEST(PagerSession, ZetronOverAPseudoTerminal) {
  FastClock clock{FastClock::SkipSleeps{}};
  PtyLine line;
  line.Play([](PtyLine& t) {
    t.Expect(CR);
    t.Send("\r\nZETRON MODEL 2200\r\nID=");
    t.Expect("C" + CR);
    t.Send("\r\nFormat ? ");
    // What the terminal must receive, up to the carriage return, and the prompt it shows next. The
    // capcode keeps its leading zeros: it is handled as text, not as a number.
    const std::pair<const char*, const char*> steps[] = {{"A\r", "\r\nCapcode ? "},
                                                         {"0012345\r", "\r\nFunction ? "},
                                                         {"B\r", "\r\nMessage ? "},
                                                         {"Servicio listo\r", "\r\nAlpha (Y/N) ? "},
                                                         {"Y\r", "\r\nPage Now (Y/N) ? "},
                                                         {"Y\r", "\r\nPage queued\r\n"},
                                                         {"C\r", "\r\n* Message Accepted *\r\n"}};
    for (const auto& [expect, reply] : steps) {
      if (t.Expect(CR) != expect) throw std::runtime_error(std::string("expected ") + expect);
      t.Send(reply);
    }
    // The "C" after the acceptance brings the terminal back to its format prompt; the lone
    // carriage return that follows belongs to the log-off.
    t.Expect("C" + CR);
    t.Send("\r\nFormat ? ");
    t.Expect(CR);
  });
  SerialPort port;
  AddsComms adds;
  ASSERT_TRUE(adds.ZETRON_InitDialog(port, PtyLine::kPort, 9600, 8, true, 1, "", "", ""));
  std::string message = "Servicio listo";
  EXPECT_TRUE(adds.ZETRON_SendMsg(port, "A0012345B", message));
  EXPECT_TRUE(adds.ZETRON_CloseDialog(port));
  line.Join();
  EXPECT_EQ(line.Error(), "");
}

}  // namespace
