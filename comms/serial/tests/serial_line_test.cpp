/*
 * Exercises connecting, dialling, cancelling, sending and the timed reads of AddsComms against
 * controls that run from a script, so no device is needed. A test schedules texts or sets a
 * responder on the control, calls a member, and then checks the result, what the control recorded
 * and how much clock time went by. The script releases its texts by pump::Now(), so the time
 * checks hold only while that and the fixture's clock agree. A connect puts the AddsComms object
 * in use until SERIAL_Disconnect, and a cancel takes hold only in that state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "comms/adds_comms.h"
#include "comms/serial/serial_port.h"
#include "comms/serial/tests/serial_test_support.h"

using serial_test::ScriptedControl;

namespace {

const std::string CR = "\r";

// A control that runs out of memory at one kind of call.
struct ExhaustedControl : ScriptedControl {
  // While this is empty it matches no call, so a port can be opened normally before the failure is
  // armed.
  std::string at;  // "SetCommPort", "Close", "InBufferCount", "Input" or "Output"

  void Check(const char* call) const {
    if (at == call) throw std::bad_alloc();
  }
  void SetPortOpen(bool open) override {
    // Only closing an open port counts as "Close"; opening, or closing a port that is already
    // closed, goes straight to the scripted control.
    if (!open && PortOpen()) Check("Close");
    ScriptedControl::SetPortOpen(open);
  }
  void SetCommPort(int port) override {
    Check("SetCommPort");
    ScriptedControl::SetCommPort(port);
  }
  long InBufferCount() override {
    Check("InBufferCount");
    return ScriptedControl::InBufferCount();
  }
  std::string Input() override {
    Check("Input");
    return ScriptedControl::Input();
  }
  void Output(const std::string& text) override {
    Check("Output");
    ScriptedControl::Output(text);
  }
};

// A line that never falls silent: a character is always waiting, and each
// one takes 10 ms to come, up to a cap, after which the line is quiet.
struct FloodingControl : ScriptedControl {
  // Held by reference because Input() moves the test's own clock forward; the clock must outlive
  // the control.
  FakeClock& clock;
  pump::Millis quietAt;
  FloodingControl(FakeClock& c, pump::Millis capMs) : clock(c), quietAt(c.Now() + capMs) {}
  long InBufferCount() override { return clock.Now() < quietAt ? 1 : 0; }
  std::string Input() override {
    // Tested before the clock moves, so Input() turns empty at the same moment as InBufferCount()
    // drops to 0.
    if (clock.Now() >= quietAt) return {};
    // Reading itself costs time here, so a reader that never pauses still reaches its deadline: at
    // 10 ms a character, no more than 600 reads fit into 6 seconds.
    clock.Advance(10);
    return "?";
  }
};

// GoogleTest builds a new fixture for each TEST_F, so the in-use state and the script of one test
// do not reach the next.
struct LineTest : ::testing::Test {
  FakeClock clock{1000000, 1};
  ScriptedControl ctl;
  AddsComms adds;

  // The two empty texts are the modem set-up and the number to dial; with both empty the connect
  // only configures and opens the port and writes nothing.
  bool ConnectDirect() { return adds.SERIAL_Connect(ctl, 3, 9600, 8, true, 1, "", "", 45); }
  double SecondsSince(pump::Millis start) const { return (clock.Now() - start) / 1000.0; }
};

TEST_F(LineTest, ConnectConfiguresThePortFromItsArguments) {
  struct Case {
    long baud;
    int data;
    bool noParity;
    double stop;
    const char* settings;
  } cases[] = {
      {9600, 8, true, 1, "9600,N,8,1"},
      {1200, 7, false, 2, "1200,E,7,2"},
      {300, 5, true, 1.5, "300,N,5,1.5"},  // no locale decimal comma
      {115200, 8, true, 1, "115200,N,8,1"},
  };
  for (const Case& c : cases) {
    // A fresh control starts with handshaking -1, DTR off and buffer sizes 0, so the values
    // checked below can only come from the connect. The shared adds is never disconnected between
    // rows, which shows that a further connect is accepted while it is in use.
    ScriptedControl port;
    EXPECT_TRUE(adds.SERIAL_Connect(port, 4, c.baud, c.data, c.noParity, c.stop, "", "", 45));
    EXPECT_EQ(port.settings, c.settings);
    EXPECT_EQ(port.commPort, 4);
    EXPECT_TRUE(port.dtr);
    EXPECT_EQ(port.handshaking, 0);
    EXPECT_EQ(port.inSize, 2048);
    EXPECT_EQ(port.outSize, 2048);
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.written, "");
  }
}

TEST_F(LineTest, ConnectClosesAnOpenPortFirstAndPassesThatFailureUp) {
  ctl.SetPortOpen(true);
  EXPECT_TRUE(ConnectDirect());
  EXPECT_EQ(ctl.openChanges, 3);  // open by the test, closed and reopened by the connect
  // The scripted close fails only on an open port, which the successful connect above has left
  // behind. Unlike a failed open, which gives false, this failure leaves the connect as an
  // AddsError.
  ctl.failClose = true;
  EXPECT_THROW(ConnectDirect(), AddsError);
}

TEST_F(LineTest, ConnectThatCannotOpenGivesFalseButCountsAsInUse) {
  ctl.failOpen = true;
  EXPECT_FALSE(ConnectDirect());
  // A cancel is ignored unless adds is in use, so reading it back as true proves that the failed
  // connect still marked it so.
  adds.SERIAL_CancelOperation(true);
  EXPECT_TRUE(adds.SERIAL_CancelOperation());
}

TEST_F(LineTest, ModemInitIsSentButItsAnswerDoesNotDecide) {
  // The modem echoes the command and reports ERROR after 50 ms; the connect must succeed all the
  // same.
  ctl.responder = [&](const std::string& w) {
    if (w == "ATZ\r") ctl.ArriveIn(50, "ATZ\r\r\nERROR\r\n");
  };
  EXPECT_TRUE(adds.SERIAL_Connect(ctl, 1, 9600, 8, true, 1, "ATZ", "", 45));
  EXPECT_EQ(ctl.written, "ATZ\r");
  // A blank set-up text sends nothing.
  ScriptedControl other;
  EXPECT_TRUE(adds.SERIAL_Connect(other, 1, 9600, 8, true, 1, "   ", "", 45));
  EXPECT_EQ(other.written, "");
}

TEST_F(LineTest, DialOutcomesByWhatTheModemAnswersAndWhen) {
  struct Case {
    const char* name;
    // Counted from the echo, which itself comes 100 ms after the dial command: 300 puts the answer
    // at 400 ms, 20000 at 20.1 seconds.
    pump::Millis connectAfter;  // after the echo; < 0: no second answer
    const char* answer;
    bool connected;
  } cases[] = {
      // The CONNECT comes within the first read (the echo's): connected.
      {"quick connect", 300, "\r\nCONNECT 9600\r\n", true},
      {"slow connect", 20000, "\r\nCONNECT 2400\r\n", true},
      {"no carrier", 20000, "\r\nNO CARRIER\r\n", false},
      {"busy quickly", 300, "\r\nBUSY\r\n", false},
      {"silence", -1, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedControl port;
    port.responder = [&](const std::string& w) {
      if (w.rfind("ATDT", 0) != 0) return;
      port.ArriveIn(100, w);
      // The script is a queue that is only looked at from the front, so texts must be scheduled in
      // order of arrival, the echo before the answer.
      if (c.connectAfter >= 0) port.ArriveIn(100 + c.connectAfter, c.answer);
    };
    AddsComms a;
    EXPECT_EQ(a.SERIAL_Connect(port, 1, 9600, 8, true, 1, "", "5551234", 45), c.connected);
    EXPECT_EQ(port.written, "ATDT5551234\r");
    // A dial that fails must close the port again; one that connects must leave it open.
    EXPECT_EQ(port.PortOpen(), c.connected);
  }
}

TEST_F(LineTest, CancelOnlyBetweenConnectAndDisconnect) {
  // Before the first connect the request is dropped, not stored for later.
  adds.SERIAL_CancelOperation(true);
  EXPECT_FALSE(adds.SERIAL_CancelOperation());
  ASSERT_TRUE(ConnectDirect());
  adds.SERIAL_CancelOperation(false);
  EXPECT_FALSE(adds.SERIAL_CancelOperation());
  adds.SERIAL_CancelOperation(true);
  EXPECT_TRUE(adds.SERIAL_CancelOperation());

  // Cancelled: reads and sends give up without touching the control.
  ctl.ArriveIn(0, "data");
  // The control counts each call even when it has nothing to give, so unchanged counters prove
  // that the cancelled members never asked it, although "data" is waiting.
  int reads = ctl.inputReads, counts = ctl.countReads;
  EXPECT_EQ(adds.SERIAL_Receive(ctl, 5), "");
  EXPECT_EQ(adds.SERIAL_WaitFor(ctl, "a", "", "", 5), "");
  EXPECT_FALSE(adds.SERIAL_Send(ctl, "x"));
  EXPECT_EQ(ctl.inputReads, reads);
  EXPECT_EQ(ctl.countReads, counts);
  EXPECT_EQ(ctl.written, "");

  // A new connect does not clear it: the dial cannot be sent.
  EXPECT_FALSE(adds.SERIAL_Connect(ctl, 3, 9600, 8, true, 1, "", "555", 45));
  // Reading the flag does not reset it, and neither did the connect; only the disconnect below
  // does.
  EXPECT_TRUE(adds.SERIAL_CancelOperation());

  // This ends the in-use state as well: the flag reads false afterwards, and setting it again has
  // no effect.
  EXPECT_TRUE(adds.SERIAL_Disconnect(ctl));
  EXPECT_FALSE(adds.SERIAL_CancelOperation());
  adds.SERIAL_CancelOperation(true);
  EXPECT_FALSE(adds.SERIAL_CancelOperation());
  EXPECT_FALSE(adds.SERIAL_Disconnect(ctl));  // already closed
}

TEST_F(LineTest, CancelFromTheWindowStopsARunningWait) {
  ASSERT_TRUE(ConnectDirect());
  pump::Millis start = clock.Now();
  int polls = 0;
  // The pump hook runs while the receive waits, so the 100th poll cancels from inside the running
  // call, as a click in a window would.
  pump::SetEventPump([&] {
    if (++polls == 100) adds.SERIAL_CancelOperation(true);
  });
  EXPECT_EQ(adds.SERIAL_Receive(ctl, 30), "");
  // The hook refers to locals of this test and has to be removed before they go out of scope.
  pump::SetEventPump({});
  EXPECT_LT(SecondsSince(start), 5);
}

TEST_F(LineTest, ClosedPortReadsNothingAndSendsNothing) {
  EXPECT_FALSE(AddsSerial::SERIAL_IsOpen(ctl));
  EXPECT_EQ(adds.SERIAL_Receive(ctl, 3), "");
  EXPECT_EQ(adds.SERIAL_WaitFor(ctl, "", "", "", 3), "");
  EXPECT_FALSE(adds.SERIAL_Send(ctl, "x"));
  EXPECT_FALSE(adds.SERIAL_Disconnect(ctl));
}

TEST_F(LineTest, ReceiveWithoutExtendedModeWaitsForTheWholeTimeout) {
  ASSERT_TRUE(ConnectDirect());
  ctl.ArriveIn(100, "OK\r\n");
  pump::Millis start = clock.Now();
  EXPECT_EQ(adds.SERIAL_Receive(ctl, 4), "OK\r\n");
  // "OK" is in after 0.1 s but does not end the read. The lower bound is a second short of the
  // time-out because deadlines count whole seconds.
  EXPECT_GE(SecondsSince(start), 3.0);
  EXPECT_LE(SecondsSince(start), 4.5);
}

TEST_F(LineTest, ReceiveStopsAsSoonAsAStopTextIsIn) {
  ASSERT_TRUE(ConnectDirect());
  struct Case {
    const char* stop1;
    // An empty stop text must count as unused. If it matched, the read would end with "xx" at 100
    // ms instead of waiting for the text due at 300 ms.
    const char* stop2;
  } cases[] = {{"\x06", "\x15"}, {"", "\x15"}, {"\x15", ""}};
  for (const Case& c : cases) {
    ctl.ArriveIn(100, "xx");
    ctl.ArriveIn(300, "\x15\r");
    pump::Millis start = clock.Now();
    // The CR behind the stop text arrived in the same piece and is returned with it, not cut off.
    EXPECT_EQ(adds.SERIAL_Receive(ctl, 10, false, false, c.stop1, c.stop2), "xx\x15\r");
    EXPECT_LT(SecondsSince(start), 1.0);
  }
}

TEST_F(LineTest, ExtendedReceiveReadsUntilTheLineFallsSilent) {
  ASSERT_TRUE(ConnectDirect());
  pump::Millis start = clock.Now();
  // With a time-out of 0 and nothing waiting, the extended read gives up at once.
  EXPECT_EQ(adds.SERIAL_Receive(ctl, 0, false, true), "");
  EXPECT_LT(SecondsSince(start), 0.1);

  ctl.ArriveIn(0, "one ");
  ctl.ArriveIn(900, "two ");
  ctl.ArriveIn(1800, "three");
  // The gaps of 900 ms are too short to end the read, but the 4.2 seconds before this text are
  // long enough, so it is left for the next call.
  ctl.ArriveIn(6000, "late");
  start = clock.Now();
  EXPECT_EQ(adds.SERIAL_Receive(ctl, 0, false, true), "one two three");
  // The last piece comes at 1.8 s and the silence that ends the read lasts 1 to 2 seconds, so the
  // call returns between about 2.8 and 3.9 s.
  EXPECT_GE(SecondsSince(start), 1.8 + 1.0);
  EXPECT_LE(SecondsSince(start), 1.8 + 2.1);
  // The time-out governs the wait for the first character: "late" is still 2 to 3 seconds away,
  // well inside 10, and silence ends the read after it.
  EXPECT_EQ(adds.SERIAL_Receive(ctl, 10, false, true), "late");
}

// A read of a line that keeps sending ends at three times its time-out
// (at least three times the two seconds of silence that end an extended
// read), with what came by then, in either mode.
TEST_F(LineTest, AReadOfALineThatNeverFallsSilentEndsAtThreeTimesItsTimeOut) {
  constexpr pump::Millis kCapMs = 600000;  // the flood's own end, long after every bound
  struct Case {
    const char* name;
    int timeout;
    // In seconds, three times the larger of the time-out and 2: a time-out of 0 gives 6, 3 gives 9
    // and 10 gives 30.
    double bound;
    std::function<std::string(AddsComms&, SerialControl&)> read;
  } cases[] = {
      {"extended, 0 s", 0, 6,
       [](AddsComms& a, SerialControl& c) { return a.SERIAL_Receive(c, 0, false, true); }},
      {"extended, 3 s", 3, 9,
       [](AddsComms& a, SerialControl& c) { return a.SERIAL_Receive(c, 3, false, true); }},
      {"extended, 10 s, stop texts that never come", 10, 30,
       [](AddsComms& a, SerialControl& c) { return a.SERIAL_Receive(c, 10, false, true, "\x06", "\x15"); }},
      {"plain, 4 s", 4, 12, [](AddsComms& a, SerialControl& c) { return a.SERIAL_Receive(c, 4); }},
      {"wait for a text that never comes, extended", 3, 9,
       [](AddsComms& a, SerialControl& c) { return a.SERIAL_WaitFor(c, "ID=", "", "", 3, false, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FloodingControl line(clock, kCapMs);
    // Needed because a read of a closed port returns empty at once, and the bound would never be
    // tested.
    line.SetPortOpen(true);
    const pump::Millis start = clock.Now();
    const std::string got = c.read(adds, line);
    EXPECT_LT(SecondsSince(start), c.bound + 1.1);
    EXPECT_GE(SecondsSince(start), c.bound - 1.0);
    EXPECT_FALSE(got.empty());
    EXPECT_EQ(got.find_first_not_of('?'), std::string::npos);
  }
}

TEST_F(LineTest, ReceiveIgnoresAControlThatCannotCount) {
  ASSERT_TRUE(ConnectDirect());
  // Every InBufferCount() now throws AddsError. The receive has to go on without a count and fetch
  // the text through Input().
  ctl.failCount = true;
  ctl.ArriveIn(100, "abc");
  EXPECT_EQ(adds.SERIAL_Receive(ctl, 2), "abc");
  // WaitFor lets that failure through on its first wait.
  EXPECT_THROW(adds.SERIAL_WaitFor(ctl, "x", "", "", 2), AddsError);
}

TEST_F(LineTest, WaitForEndsOnItsTextOrOnSilence) {
  ASSERT_TRUE(ConnectDirect());
  // Three empty texts: the first read that brings nothing ends it (in the
  // extended mode that read comes 1 to 2 seconds after the data).
  ctl.ArriveIn(200, "RING\r\n");
  pump::Millis start = clock.Now();
  EXPECT_EQ(adds.SERIAL_WaitFor(ctl, "", "", "", 10, false, true), "RING\r\n");
  EXPECT_LT(SecondsSince(start), 3.0);

  // A wait text: done as soon as a read has brought it.
  ctl.ArriveIn(100, "PAGER ");
  ctl.ArriveIn(500, "ID: ");
  ctl.ArriveIn(700, "more");
  start = clock.Now();
  // The second wait text matches at 500 ms while the first never comes. "more" is due only at 700
  // ms, so it must not be swallowed and is picked up by the next read.
  EXPECT_EQ(adds.SERIAL_WaitFor(ctl, "nothing", "ID: ", "", 10), "PAGER ID: ");
  EXPECT_LT(SecondsSince(start), 1.0);
  EXPECT_EQ(adds.SERIAL_Receive(ctl, 2, false, true), "more");

  // Nothing comes: the whole-second deadline, between N - 1 and N seconds.
  start = clock.Now();
  EXPECT_EQ(adds.SERIAL_WaitFor(ctl, "x", "", "", 3), "");
  EXPECT_GE(SecondsSince(start), 2.0);
  EXPECT_LE(SecondsSince(start), 3.1);
}

TEST_F(LineTest, SendWaitsForTheOutputAtMostItsBudget) {
  ASSERT_TRUE(ConnectDirect());
  // The output count now stays at 100, so each send uses up its whole budget.
  ctl.stuckOutput = true;
  struct Case {
    size_t length;
    // One second for every 50 characters, but never under 5: 249 characters stay at 5, 300 get 6
    // and 600 get 12.
    double budget;
  } cases[] = {{10, 5}, {249, 5}, {300, 6}, {600, 12}};
  for (const Case& c : cases) {
    pump::Millis start = clock.Now();
    // Sending gives true even though the output never drained, so true does not mean that the text
    // has left the buffer.
    EXPECT_TRUE(adds.SERIAL_Send(ctl, std::string(c.length, 'x')));
    EXPECT_NEAR(SecondsSince(start), c.budget, 0.1);
  }
  ctl.stuckOutput = false;
  pump::Millis start = clock.Now();
  EXPECT_TRUE(adds.SERIAL_Send(ctl, "quick"));
  EXPECT_LT(SecondsSince(start), 0.1);
}

TEST_F(LineTest, ControlOfTheSecondKindIsReadThroughInputData) {
  // Input() of this kind of control is always empty, so "hello" can only arrive if the receive
  // turns to InputData().
  ScriptedControl xm("XMComm");
  ASSERT_TRUE(adds.SERIAL_Connect(xm, 1, 9600, 8, true, 1, "", "", 45));
  xm.ArriveIn(100, "hello");
  EXPECT_EQ(adds.SERIAL_Receive(xm, 2), "hello");
}

TEST_F(LineTest, RunningOutOfMemoryIsNoPortFailure) {
  // Each of these steps goes on past a control that cannot do the call
  // (AddsError); an allocation failure there reaches the caller.
  struct Case {
    // Only labels a failed row; the call itself is in the function.
    const char* member;
    const char* at;
    std::function<void(ExhaustedControl&)> call;
  } cases[] = {
      {"SERIAL_Connect", "SetCommPort",
       [&](ExhaustedControl& c) { adds.SERIAL_Connect(c, 3, 9600, 8, true, 1, "", "", 45); }},
      {"SERIAL_Receive", "InBufferCount", [&](ExhaustedControl& c) { adds.SERIAL_Receive(c, 1); }},
      {"SERIAL_Receive", "Input", [&](ExhaustedControl& c) { adds.SERIAL_Receive(c, 1); }},
      {"ZETRON_CloseDialog", "Output", [&](ExhaustedControl& c) { adds.ZETRON_CloseDialog(c); }},
      {"ZETRON_CloseDialog", "Close", [&](ExhaustedControl& c) { adds.ZETRON_CloseDialog(c); }},
      {"TAP_CloseDialog", "Output", [&](ExhaustedControl& c) { adds.TAP_CloseDialog(c); }},
      {"TAP_CloseDialog", "Close", [&](ExhaustedControl& c) { adds.TAP_CloseDialog(c); }},
      {"SERIAL_SendCommand", "Input", [](ExhaustedControl& c) { AddsComms::SERIAL_SendCommand(c, "ATZ"); }},
      {"SERIAL_SendCommand", "Output", [](ExhaustedControl& c) { AddsComms::SERIAL_SendCommand(c, "ATZ"); }},
      {"SERIAL_TAPI_HangUp", "Output", [](ExhaustedControl& c) { AddsComms::SERIAL_TAPI_HangUp(c, false); }},
      {"SERIAL_TAPI_PlayWav", "Output",
       [](ExhaustedControl& c) { AddsComms::SERIAL_TAPI_PlayWav(c, "", false, 0, false); }},
  };
  for (const Case& c : cases) {
    ExhaustedControl port;
    // Opened by hand while no failure is armed. The port must be open for the "Close" rows, since
    // closing a closed one never throws here.
    port.SetPortOpen(true);
    port.at = c.at;
    EXPECT_THROW(c.call(port), std::bad_alloc) << c.member << " at " << c.at;
  }
}

}  // namespace
