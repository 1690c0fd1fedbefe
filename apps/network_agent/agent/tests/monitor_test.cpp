// The monitor against loopback peers: the V1 keepalive over HTTP, the V2
// datagram, the ping fallback, the overall state in the tray, the list and
// the advice text, the warning sound, the delays upload, the re-entry
// guard and the company-exchange watchdog.
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "apps/network_agent/agent/tests/agent_test_support.h"
#include "apps/network_agent/net/net.h"
#include "core/system/adds_system.h"
#include "test_support/clocks.h"
#include "test_support/scratch_log.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/ui_text.h"

namespace {

// Drives the agent's main window through its monitor run and compares what it shows with what its
// peers received. MonitorTest writes an ini, loads a window and stops its timer, so that a run
// happens when a test calls TimerScan_Timer or picks a tray menu entry. Results are read from
// DynIPList, the list rows, the tray tip and picture, and the peers' request logs. Sounds end up
// in RecordingPlayer, and pings and the running-program query go through replaceable services.
// Tests of re-entry queue a QTimer shot first, which fires while the run waits for an answer.
class RecordingPlayer : public WavePlayer {
 public:
  // Keeps the path instead of playing it. A blocking call would hold up the monitor, so a play
  // that is not asynchronous fails the test.
  bool Play(const std::string& nativeFile, bool async) override {
    played.push_back(nativeFile);
    EXPECT_TRUE(async);
    return true;
  }
  // Reports one output device, so that code which looks for a device before playing finds one.
  int Devices() override { return 1; }
  std::vector<std::string> played;
};

const char* const kOnLineAdvice =
    "Felicitaciones!. Su sistema se encuentra en linea y preparado para recibir casos";

class MonitorTest : public AgentWindowTest {
 protected:
  void SetUp() override {
    AgentWindowTest::SetUp();
    // AddsSystem is given the address of a member of this fixture, so TearDown has to take it back
    // before the fixture is destroyed.
    AddsSystem::SetWavePlayer(&player_);
  }
  void TearDown() override {
    AddsSystem::SetWavePlayer(nullptr);
    AgentWindowTest::TearDown();
  }

  // A started server PC (or client) watching the given "DynIP Server n"
  // values; the timer is stopped so that the test runs the monitor itself.
  wnPrincipal& Start(const std::vector<std::string>& entries, const std::string& role = "servidor",
                     const std::string& more = "") {
    // The last update is dated now, so that loading the window does not find an automatic update
    // due and contact a server.
    std::string dynip = "[Actualizacion]\r\nUltima vez=" + AddsDateTime::Var_DateToString(DateTime::Now()) +
                        "\r\n[DynIP]\r\n";
    // Keys count from 1: entries[0] becomes "DynIP Server 1" and DynIPList[0]. `more` follows this
    // section, so it can open sections of its own.
    for (size_t i = 0; i < entries.size(); ++i)
      dynip += "DynIP Server " + std::to_string(i + 1) + "=" + entries[i] + "\r\n";
    WriteRole(role, dynip + more);
    wnPrincipal& w = NewWindow();
    w.Form_Load();
    w.TimerScan->stop();
    return w;
  }
  std::string Tip() const {
    const std::string& t = Adds::Shared().Win_SysTrayToolTip();
    // The tip may carry NUL bytes after its text, which would spoil a comparison. Without a NUL,
    // find gives npos and the whole string is kept.
    return t.substr(0, t.find('\0'));
  }
  std::string Row(int i) const { return ui::S(window_->ListaDestinos->item(i)->text()); }
  std::string Advice() const { return ui::S(window_->Recomendacion->toPlainText()); }
  void WithWarningSound() {
    std::filesystem::create_directories(Path("resources"));
    // Four bytes are enough: the file has to exist, but RecordingPlayer takes just its path and
    // nothing decodes it.
    WriteBytes(Path("resources/quorvin_problemared.wav"), "RIFF");
  }

  RecordingPlayer player_;
};

TEST_F(MonitorTest, EmptyServerListIsOnLine) {
  wnPrincipal& w = Start({});
  // Changed here so that the title check below proves that the run itself puts the title back.
  w.setWindowTitle("otro");
  w.TimerScan_Timer();
  EXPECT_EQ(w.TrayPicture(), 4);
  EXPECT_EQ(Tip(), " Quorvin - Sistema en linea ");
  EXPECT_EQ(Advice(), kOnLineAdvice);
  EXPECT_EQ(w.windowTitle(), "Quorvin v1.0:27");
  w.TimerScan_Timer();
  // Successive runs in one state alternate between two pictures: 4 and 5 on line, 2 and 3 with
  // limited connectivity.
  EXPECT_EQ(w.TrayPicture(), 5);
  w.TimerScan_Timer();
  EXPECT_EQ(w.TrayPicture(), 4);
  EXPECT_TRUE(player_.played.empty());
  EXPECT_FALSE(w.ScanBusy);
}

// Status is 0 before any check, 3 when the server answered, 2 when just the ping did and 1 when
// neither did. Here a 3 and a 2 together give the limited state.
TEST_F(MonitorTest, OneAnsweringOneReachableGivesLimitedConnectivity) {
  WithWarningSound();
  auto peer = StartHttp("127.0.0.1", 0, R"({"/DynIP": {"body": "R:OK OSTREVO-DYNIPOK"}})", "v1.log");
  ASSERT_GT(peer->port(), 0);
  pingAnswers_ = true;
  wnPrincipal& w = Start({"Acme/prov01/127.0.0.1:" + std::to_string(peer->port()) + "/V1",
                          "Sur/prov02/127.0.0.1:" + std::to_string(DeadPort()) + "/V1/300"});
  ASSERT_EQ(w.DynIPList.size(), 2u);
  EXPECT_EQ(Row(0), "Acme\t...");
  w.TimerScan_Timer();
  EXPECT_EQ(Row(0), "Acme\tOK");
  EXPECT_EQ(Row(1), "Sur\tDNS:Error/NET:OK");
  EXPECT_EQ(w.DynIPList[0].Status, 3);
  EXPECT_EQ(w.DynIPList[1].Status, 2);
  EXPECT_EQ(Tip(), " Quorvin - Conectividad limitada ");
  EXPECT_EQ(w.TrayPicture(), 2);
  EXPECT_NE(Advice().find("una de las compa"), std::string::npos);
  // Both entries name the same host, so the count is what matters: one ping, for the server that
  // refused, and none for the one that answered.
  EXPECT_EQ(pinged_, std::vector<std::string>{"127.0.0.1"});
  ASSERT_EQ(player_.played.size(), 1u);
  EXPECT_EQ(player_.played[0], Path("resources/quorvin_problemared.wav"));
  EXPECT_EQ(Lines(ReadBytes(Path("v1.log"))),
            std::vector<std::string>{"/DynIP?CMD=KEEPALIVE&&DOMAINNAME=prov01&&REMOTEIP=192.168.0.1"});

  // Not due again for 120 and 300 seconds: the states stay, silently.
  w.TimerScan_Timer();
  // The picture still moves on from 2 to 3 although nothing was sent: the overall state is worked
  // out from the kept statuses.
  EXPECT_EQ(w.TrayPicture(), 3);
  EXPECT_EQ(player_.played.size(), 1u);
  EXPECT_EQ(Lines(ReadBytes(Path("v1.log"))).size(), 1u);

  // "Chequear conexión ahora!" makes both due.
  w.mnuEmergente_Click(1);
  EXPECT_EQ(Lines(ReadBytes(Path("v1.log"))).size(), 2u);
  EXPECT_EQ(pinged_.size(), 2u);
  // The forced check finds the same states again, and the warning is not repeated for a problem
  // already announced.
  EXPECT_EQ(player_.played.size(), 1u);
}

// An answer needs both "R:OK" and "OSTREVO-DYNIPOK", in upper or lower case, and has to come in
// time. Either text alone counts as a failure.
TEST_F(MonitorTest, WhatCountsAsAV1Answer) {
  struct Case {
    const char* routes;
    bool answered;
  } cases[] = {
      {R"({"/DynIP": {"body": "r:ok ostrevo-dynipok"}})", true},
      {R"({"/DynIP": {"body": "R:OK"}})", false},
      {R"({"/DynIP": {"body": "OSTREVO-DYNIPOK"}})", false},
      {R"({"/": {"body": "R:OK OSTREVO-DYNIPOK"}, "/DynIP": {"body": "R:OK OSTREVO-DYNIPOK", "delay": 3}})",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routes);
    // The cases share one log name, so the previous case's requests are removed first.
    std::filesystem::remove(Path("k.log"));
    auto peer = StartHttp("127.0.0.1", 0, c.routes, "k.log");
    ASSERT_GT(peer->port(), 0);
    wnPrincipal& w = Start({"Acme/prov01/127.0.0.1:" + std::to_string(peer->port()) + "/V1"});
    // One second, so that the route with a delay of 3 runs out of time while the others still
    // answer.
    w.KeepAliveTimeOut = 1;
    w.TimerScan_Timer();
    // pingAnswers_ is left as the fixture has it and the ping fails too, which is why a bad answer
    // gives 1 here and not 2.
    EXPECT_EQ(w.DynIPList[0].Status, c.answered ? 3 : 1);
    EXPECT_EQ(Row(0), c.answered ? "Acme\tOK" : "Acme\tDNS:Error/NET:Error");
    EXPECT_EQ(Tip(), c.answered ? " Quorvin - Sistema en linea " : W(" Quorvin - Sin conexión "));
    EXPECT_EQ(w.TrayPicture(), c.answered ? 4 : 0);
  }
}

// Both bodies hold the two expected texts but are shorter than announced: 20 of 103 bytes in the
// first case, 33 of 200 in the second. The texts alone must therefore not be enough, and a closing
// html tag must not pass for the end of the answer.
TEST_F(MonitorTest, AKeepaliveAnswerCutShortIsNoAnswerAndNeverStallsTheMonitor) {
  FastClock fast;
  struct Case {
    const char* why;
    const char* routes;
  } cases[] = {
      {"closed after part of it", R"({"/DynIP": {"body": "R:OK OSTREVO-DYNIPOK", "length": 103}})"},
      {"its end marker early, the connection kept open",
       R"({"/DynIP": {"body": "<html>R:OK OSTREVO-DYNIPOK</html>", "length": 200, "hold": 30}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto peer = StartHttp("127.0.0.1", 0, c.routes, "cut.log");
    ASSERT_GT(peer->port(), 0);
    wnPrincipal& w = Start({"Acme/prov01/127.0.0.1:" + std::to_string(peer->port()) + "/V1"});
    // Taken just before the run, in milliseconds, so that the limit of 30000 below covers the
    // keepalive and the ping after it.
    const pump::Millis start = pump::Now();
    w.TimerScan_Timer();
    // Far less than the keepalive's minute.
    EXPECT_LT(pump::Now() - start, 30000);
    EXPECT_EQ(w.DynIPList[0].Status, 1);
    EXPECT_EQ(Row(0), "Acme\tDNS:Error/NET:Error");
  }
}

TEST_F(MonitorTest, V2SendsTheDomainAsOneDatagramAndOtherVersionsNeverAnswer) {
  Peer udp({std::string(OSTREVO_FIXTURES) + "/agent_peer.py", "udp", "127.0.0.1", "0", Path("udp.log")},
           false);
  // Port 0 asks the system for a free port. Without a real one the entries below would be
  // meaningless, so the test stops here.
  ASSERT_GT(udp.port(), 0);
  const std::string port = std::to_string(udp.port());
  wnPrincipal& w = Start({"Acme/prov01/127.0.0.1:" + port + "/V2", "Sur/prov02/127.0.0.1:" + port + "/v2",
                          "Este/prov03/127.0.0.1:" + port + "/V3"});
  w.TimerScan_Timer();
  EXPECT_EQ(w.DynIPList[0].Status, 3);
  EXPECT_EQ(w.DynIPList[1].Status, 1);
  EXPECT_EQ(w.DynIPList[2].Status, 1);
  // "v2" and "V3" match no known check, so they go straight to the ping, which fails. The "V2"
  // entry needs no ping.
  EXPECT_EQ(pinged_, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
  // The peer writes its log on its own, possibly after the run has ended, so the line is waited
  // for. One line shows that the other two entries sent nothing.
  EXPECT_EQ(WaitForLines(Path("udp.log"), 1), std::vector<std::string>{"prov01"});
}

TEST_F(MonitorTest, AV2ServerWithNothingListeningIsNotOnLine) {
  Peer udp({std::string(OSTREVO_FIXTURES) + "/agent_peer.py", "udp", "127.0.0.1", "0", Path("udp.log")},
           false);
  ASSERT_GT(udp.port(), 0);
  // A port without a UDP listener is needed. TCP and UDP ports are separate, so one found free for
  // TCP could still be in use here.
  const std::string dead = std::to_string(DeadPort(SOCK_DGRAM));
  for (bool hostAnswersPing : {true, false}) {
    SCOPED_TRACE(hostAnswersPing);
    pingAnswers_ = hostAnswersPing;
    // The list outlives the window of the previous pass, and the check below expects this pass's
    // single ping.
    pinged_.clear();
    wnPrincipal& w = Start({"Acme/prov01/127.0.0.1:" + std::to_string(udp.port()) + "/V2",
                            "Sur/prov02/127.0.0.1:" + dead + "/V2"});
    w.TimerScan_Timer();
    EXPECT_EQ(w.DynIPList[0].Status, 3);
    // Refused: the ping tells whether the host is still there.
    EXPECT_EQ(w.DynIPList[1].Status, hostAnswersPing ? 2 : 1);
    EXPECT_EQ(Row(1), hostAnswersPing ? "Sur\tDNS:Error/NET:OK" : "Sur\tDNS:Error/NET:Error");
    EXPECT_EQ(pinged_, std::vector<std::string>{"127.0.0.1"});
    // The worst entry decides the overall state: 3 with 2 is limited, while 3 with 1 is no
    // connection, even though the first server answered.
    EXPECT_EQ(Tip(), hostAnswersPing ? " Quorvin - Conectividad limitada " : W(" Quorvin - Sin conexión "));
    EXPECT_EQ(w.TrayPicture(), hostAnswersPing ? 2 : 0);
  }
}

TEST_F(MonitorTest, RealPingTellsARefusingServerFromAnUnreachableOne) {
  {
    // Whether a process may send ICMP echoes depends on the system's permissions, so a machine
    // that refuses them skips the test instead of failing it.
    Net probe;
    bool ok = probe.DoPing("127.0.0.1");
    if (!ok) GTEST_SKIP() << "no ICMP echo for this process";
  }
  wnPrincipal& w = Start({"Acme/prov01/127.0.0.1:" + std::to_string(DeadPort()) + "/V1"});
  // Replaces the fixture's recorded ping with a real one. It has to be set before the run that
  // uses it.
  w.services().Ping = [](const std::string& h) { return Net::Shared().DoPing(h); };
  w.TimerScan_Timer();
  EXPECT_EQ(w.DynIPList[0].Status, 2);
  EXPECT_EQ(Row(0), "Acme\tDNS:Error/NET:OK");
}

// The delays upload goes to port 9750 of each V2 server: the peer takes a
// loopback address of its own there.
std::unique_ptr<Peer> UploadPeer(AgentWindowTest& t, std::string& bind,
                                 const std::function<std::unique_ptr<Peer>(const std::string&)>& start) {
  for (int n = 1; n <= 40; ++n) {
    bind = "127.0.97." + std::to_string(n);
    std::unique_ptr<Peer> p = start(bind);
    // Another port means that this address could not be had. The peer is then destroyed before the
    // next address is tried.
    if (p->port() == 9750) return p;
  }
  (void)t;
  return nullptr;
}

TEST_F(MonitorTest, DelaysAreUploadedToEveryV2ServerWhenTheFileChanges) {
  std::string bind;
  auto peer = UploadPeer(*this, bind, [this](const std::string& b) {
    return StartHttp(b, 9750, R"({"/ostrevo/": {"body": "R:OK"}})", "up.log");
  });
  if (!peer) GTEST_SKIP() << "no loopback address free on port 9750";
  // The entry's own port serves the check and nothing listens there; the upload goes to port 9750
  // of the same host all the same.
  const std::string dead = std::to_string(DeadPort());
  wnPrincipal& w =
      Start({"Acme/prov01/" + bind + ":" + dead + "/V2", "Sur/prov02/" + bind + ":" + dead + "/V1",
             "Cia Norte/a&b/" + bind + ":" + dead + "/V2"});
  auto uploads = [&] { return Lines(ReadBytes(Path("up.log"))); };

  w.TimerScan_Timer();  // no file: nothing to send
  EXPECT_TRUE(uploads().empty());

  WriteBytes(Path("OstrevoDemoras.txt"), "Mecanica\t00:15\t\r\n");
  w.TimerScan_Timer();
  // The name goes into the path in lower case and percent-encoded, the domain and text into the
  // query: "a&b" becomes a%26b, a tab %09 and CRLF %0D%0A. The V1 entry in the middle gets
  // nothing.
  const std::vector<std::string> first = {
      "/ostrevo/acme/demoras.cgi?Prestador=prov01&Content=Mecanica%0900%3A15%09%0D%0A",
      "/ostrevo/cia%20norte/demoras.cgi?Prestador=a%26b&Content=Mecanica%0900%3A15%09%0D%0A"};
  EXPECT_EQ(uploads(), first);
  w.TimerScan_Timer();
  // The text is unchanged, so nothing is sent again.
  EXPECT_EQ(uploads().size(), 2u);

  WriteBytes(Path("OstrevoDemoras.txt"), "Grua\t01:00\t\r\n");
  w.TimerScan_Timer();
  EXPECT_EQ(uploads().size(), 4u);
  WriteBytes(Path("OstrevoDemoras.txt"), "Mecanica\t00:15\t\r\n");
  w.TimerScan_Timer();
  ASSERT_EQ(uploads().size(), 6u);
  // Going back to the first text counts as a change: the comparison is with the last text, not
  // with all those sent before.
  EXPECT_EQ(uploads()[4], first[0]);

  std::filesystem::remove(Path("OstrevoDemoras.txt"));
  w.TimerScan_Timer();
  w.TimerScan_Timer();
  // A removed file reads as an empty text. That differs from the last one, so it is sent once to
  // both servers, 6 + 2 = 8, and the second run adds nothing.
  ASSERT_EQ(uploads().size(), 8u);
  EXPECT_EQ(uploads()[6], "/ostrevo/acme/demoras.cgi?Prestador=prov01&Content=");
}

TEST_F(MonitorTest, AFailedDelaysUploadIsRetriedAtTheServersNextCheck) {
  FastClock fast;
  std::string bind;
  auto peer = UploadPeer(*this, bind, [this](const std::string& b) {
    return StartHttp(b, 9750, R"({"/ostrevo/acme/": {"body": "R:OK"}})", "up.log");
  });
  if (!peer) GTEST_SKIP() << "no loopback address free on port 9750";
  const std::string dead = std::to_string(DeadPort(SOCK_DGRAM));
  // Acme takes the upload; Sur's server answers 404 until the test changes
  // its answers; nothing listens at Este's address.
  wnPrincipal& w =
      Start({"Acme/prov01/" + bind + ":" + dead + "/V2/300", "Sur/prov02/" + bind + ":" + dead + "/V2/300",
             "Este/prov03/127.0.98.1:" + dead + "/V2/300"});
  auto uploads = [&] { return Lines(ReadBytes(Path("up.log"))); };
  const std::string acme = "/ostrevo/acme/demoras.cgi?Prestador=prov01&Content=Grua%0901%3A00%09%0D%0A";
  const std::string sur = "/ostrevo/sur/demoras.cgi?Prestador=prov02&Content=Grua%0901%3A00%09%0D%0A";

  WriteBytes(Path("OstrevoDemoras.txt"), "Grua\t01:00\t\r\n");
  w.TimerScan_Timer();
  // Este's attempt leaves no trace in this log, because nothing listens at its address.
  EXPECT_EQ(uploads(), (std::vector<std::string>{acme, sur}));
  // Not due again for 300 seconds: no retry every second.
  w.TimerScan_Timer();
  EXPECT_EQ(uploads().size(), 2u);

  WriteBytes(Path("routes.tmp"), R"({"/ostrevo/": {"body": "R:OK"}})");
  // The peer takes its routes from this file. Renaming a finished file over it replaces it in one
  // step, so a half-written one cannot be read.
  std::filesystem::rename(Path("routes.tmp"), Path("up.log.routes.json"));
  w.mnuEmergente_Click(1);  // every server due now
  // Delivery is remembered for each server: Acme has the text and is left alone, while Sur gets it
  // again.
  EXPECT_EQ(uploads(), (std::vector<std::string>{acme, sur, sur}));
  // Sur has it now; Este is still tried at each of its checks.
  w.mnuEmergente_Click(1);
  EXPECT_EQ(uploads().size(), 3u);
  // A failed upload still moves the next check forward; a zero time would mean a retry at every
  // run.
  EXPECT_NE(w.DynIPList[2].NextCheck, DateTime());

  // A new text goes to every server at once, as before.
  WriteBytes(Path("OstrevoDemoras.txt"), "Grua\t00:45\t\r\n");
  w.TimerScan_Timer();
  // Acme and Sur add two to the three before, without waiting for their 300 seconds.
  EXPECT_EQ(uploads().size(), 5u);
}

TEST_F(MonitorTest, ADelaysUploadWhoseAnswerIsCutShortIsRetried) {
  FastClock fast;
  // A 200 that ends before its length, inside its header block or right
  // after its status line, or that announces two lengths, is no delivery:
  // sent again at the server's next check, until a whole answer comes.
  const std::string cuts[] = {
      R"({"/ostrevo/": {"body": "R:OK", "length": 500}})",
      R"({"/ostrevo/": {"raw": "HTTP/1.0 200 OK\r\n"}})",
      R"({"/ostrevo/": {"raw": "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n"}})",
      R"({"/ostrevo/": {"raw": "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nContent-Length: 4\r\n\r\nR:OK"}})",
  };
  int n = 0;
  for (const std::string& cut : cuts) {
    SCOPED_TRACE(cut);
    // Each round has its own log. The peer's routes file is named after it, so the good routes put
    // in place by one round cannot answer for the next.
    const std::string log = "cut-up" + std::to_string(++n) + ".log";
    std::string bind;
    auto peer = UploadPeer(*this, bind, [&](const std::string& b) { return StartHttp(b, 9750, cut, log); });
    if (!peer) GTEST_SKIP() << "no loopback address free on port 9750";
    wnPrincipal& w = Start({"Acme/prov01/" + bind + ":" + std::to_string(DeadPort(SOCK_DGRAM)) + "/V2/300"});
    auto uploads = [&] { return Lines(ReadBytes(Path(log))).size(); };
    // The round's number goes into the text, from 01:01 to 01:04, so no round repeats the text of
    // an earlier one.
    WriteBytes(Path("OstrevoDemoras.txt"), "Grua\t01:0" + std::to_string(n) + "\t\r\n");
    w.TimerScan_Timer();
    EXPECT_EQ(uploads(), 1u);
    WriteBytes(Path("routes.tmp"), R"({"/ostrevo/": {"body": "R:OK"}})");
    std::filesystem::rename(Path("routes.tmp"), Path(log + ".routes.json"));
    w.mnuEmergente_Click(1);
    EXPECT_EQ(uploads(), 2u);
    w.mnuEmergente_Click(1);
    // The whole answer to the second upload settled it, so a further forced check sends nothing.
    EXPECT_EQ(uploads(), 2u);
  }
}

TEST_F(MonitorTest, ARunDuringARunReturnsAtOnce) {
  auto peer =
      StartHttp("127.0.0.1", 0, R"({"/DynIP": {"body": "R:OK OSTREVO-DYNIPOK", "delay": 1}})", "slow.log");
  ASSERT_GT(peer->port(), 0);
  // An interval of 0 keeps the entry due at every run, so the guard, and not the schedule, is what
  // holds back a second request.
  wnPrincipal& w = Start({"Acme/prov01/127.0.0.1:" + std::to_string(peer->port()) + "/V1/0"});
  int nested = 0;
  bool busyInside = false;
  // Fires 300 ms into the one-second delay. This works because the wait for the answer keeps
  // processing Qt events, which is also how a user's click can arrive during a run.
  QTimer::singleShot(300, &w, [&] {
    busyInside = w.ScanBusy;
    w.mnuEmergente_Click(1);  // makes the entry due and runs at once
    ++nested;
  });
  w.TimerScan_Timer();
  EXPECT_EQ(nested, 1);
  EXPECT_TRUE(busyInside);
  EXPECT_FALSE(w.ScanBusy);
  EXPECT_EQ(Lines(ReadBytes(Path("slow.log"))).size(), 1u);
  EXPECT_EQ(w.DynIPList[0].Status, 3);

  // Set by hand to stand for a run in progress.
  w.ScanBusy = true;
  w.mnuEmergente_Click(1);
  EXPECT_EQ(Lines(ReadBytes(Path("slow.log"))).size(), 1u);
  // The menu entry clears the time before the guard turns the run away, so the request is not
  // lost: the next run makes the check, as the second log line shows.
  EXPECT_TRUE(w.DynIPList[0].NextCheck.IsZero());
  w.ScanBusy = false;
  w.TimerScan_Timer();
  EXPECT_EQ(Lines(ReadBytes(Path("slow.log"))).size(), 2u);
}

// The action and the interrupted check must not mix. The company answers after 2 seconds and the
// click comes at 300 ms, so the update's own requests are made while the keepalive is still
// waiting.
TEST_F(MonitorTest, AnActionStartedDuringACheckNeitherCutsItOffNorCountsIt) {
  WithWarningSound();
  auto company =
      StartHttp("127.0.0.1", 0, R"({"/DynIP": {"body": "R:OK OSTREVO-DYNIPOK", "delay": 2}})", "company.log");
  auto update = StartHttp("127.0.0.1", 0, R"({"/ostrevo/updatelistfiles.cgi": {"body": ""}})", "update.log");
  ASSERT_GT(company->port(), 0);
  ASSERT_GT(update->port(), 0);
  wnPrincipal& w =
      StartWatching("Acme/prov01/127.0.0.1:" + std::to_string(company->port()) + "/V1", update->port());
  auto keepalives = [&] { return Lines(ReadBytes(Path("company.log"))).size(); };

  // "Realizar" (an update, which asks the update server for its list)
  // while the keepalive waits for the company's answer.
  w.Accion_Combo->setCurrentIndex(0);
  w.actualizacion_automatica(true);
  bool clickedDuringTheCheck = false;
  QTimer::singleShot(300, &w, [&] {
    clickedDuringTheCheck = w.ScanBusy;
    w.cmdAccion->click();
  });
  w.TimerScan_Timer();
  ASSERT_TRUE(clickedDuringTheCheck);
  w.TimerScan->stop();  // the action's end started it again
  const std::vector<std::string> asked = Lines(ReadBytes(Path("update.log")));
  EXPECT_NE(std::find(asked.begin(), asked.end(),
                      "/ostrevo/updatelistfiles.cgi?empresa=&pcname=" + Adds::URL_Encode(Machine()) +
                          "&group=Ostrevo"),
            asked.end());
  // No keepalive went to the update server, and the company's server that
  // never failed is not shown failing.
  for (const std::string& r : asked) EXPECT_EQ(r.find("/DynIP"), std::string::npos) << r;
  EXPECT_EQ(keepalives(), 1u);
  // The result of the disturbed check is dropped altogether: the status stays 0, with no ping and
  // no sound. An entry still at 0 does not take the overall state off line.
  EXPECT_EQ(w.DynIPList[0].Status, 0);
  EXPECT_EQ(Row(0), "Acme\t...");
  EXPECT_EQ(Tip(), " Quorvin - Sistema en linea ");
  EXPECT_EQ(Advice(), kOnLineAdvice);
  EXPECT_TRUE(pinged_.empty());
  EXPECT_TRUE(player_.played.empty());

  // Done again at the next run.
  w.TimerScan_Timer();
  // The dropped check did not use up the 120-second interval, so the entry is still due and is
  // asked again at once.
  EXPECT_EQ(keepalives(), 2u);
  EXPECT_EQ(w.DynIPList[0].Status, 3);
  EXPECT_EQ(Row(0), "Acme\tOK");
  EXPECT_TRUE(player_.played.empty());
}

TEST_F(MonitorTest, OnAClientPcARunOnlyPutsTheTrayIconBack) {
  // The route "/" would answer whatever the agent asked, so the empty log at the end means that
  // nothing was asked.
  auto peer = StartHttp("127.0.0.1", 0, R"({"/": {"body": "R:OK OSTREVO-DYNIPOK"}})", "c.log");
  ASSERT_GT(peer->port(), 0);
  WriteBytes(Path("OstrevoDemoras.txt"), "Mecanica\t00:15\t\r\n");
  wnPrincipal& w = Start({"Acme/prov01/127.0.0.1:" + std::to_string(peer->port()) + "/V1"}, "cliente");
  Adds::Shared().Win_SysTrayToolTip("antes");
  w.TimerScan_Timer();
  w.mnuEmergente_Click(1);
  EXPECT_EQ(w.TrayPicture(), 0);
  // The run puts back the tip that was there, with a space on each side, instead of one of the
  // monitor's state texts.
  EXPECT_EQ(Tip(), " antes ");
  EXPECT_EQ(w.DynIPList[0].Status, 0);
  EXPECT_TRUE(w.LastDelaysText.empty());
  EXPECT_TRUE(pinged_.empty());
  EXPECT_TRUE(ReadBytes(Path("c.log")).empty());
}

TEST_F(MonitorTest, CompanyExchangeIsStartedAgainWhenItsWindowIsGone) {
  FastClock fast;
  // Each start adds one line to exchange.log, so the number of lines is the number of starts.
  WriteBytes(Path("OstrevoExchange.exe"), "#!/bin/sh\necho started >> exchange.log\n");
  std::filesystem::permissions(Path("OstrevoExchange.exe"), std::filesystem::perms::owner_all);
  wnPrincipal& w = Start({}, "servidor", Vouched("OstrevoExchange.exe"));

  std::vector<bool> answers = {true};  // running
  int asked = 0;
  // Hands out the prepared answers one per question, and false once they run out. `asked` is both
  // the index and the count, so it goes back to 0 before each run.
  w.services().IsRunning = [&](const std::string& title) {
    EXPECT_EQ(title, "OstrevoExchange");
    return asked < int(answers.size()) ? static_cast<bool>(answers[asked++]) : false;
  };
  w.TimerScan_Timer();
  EXPECT_EQ(asked, 1);

  answers = {false, true};  // back by itself within the wait
  asked = 0;
  w.TimerScan_Timer();
  // The first "no" is not acted on: after a wait the question is asked again, and the "yes" means
  // that nothing is started.
  EXPECT_EQ(asked, 2);

  answers = {false, false};
  asked = 0;
  w.TimerScan_Timer();
  // Two "no" answers in a row start the program.
  EXPECT_EQ(WaitForLines(Path("exchange.log"), 1), std::vector<std::string>{"started"});

  std::filesystem::remove(Path("OstrevoExchange.exe"));
  asked = 0;
  w.TimerScan_Timer();
  // With the program file gone there is nothing to start, so the question is not even asked.
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Lines(ReadBytes(Path("exchange.log"))).size(), 1u);
}

// A step that fails leaves a line in the program's log, and the run goes
// on with the next step.
TEST_F(MonitorTest, AFailingStepIsLoggedAndTheRunGoesOn) {
  testing_support::ScratchLog log(dir_);
  WriteBytes(Path("OstrevoExchange.exe"), "#!/bin/sh\n");
  std::filesystem::permissions(Path("OstrevoExchange.exe"), std::filesystem::perms::owner_all);
  wnPrincipal& w = Start({}, "servidor", Vouched("OstrevoExchange.exe"));
  w.services().IsRunning = [](const std::string&) -> bool {
    throw std::runtime_error("no se pudo leer la lista de procesos");
  };
  // The title and tip checked below show that the rest of the run was done in spite of the
  // exception.
  w.setWindowTitle("otro");
  w.TimerScan_Timer();
  EXPECT_TRUE(log.Has("Quorvin", "no se pudo leer la lista de procesos")) << log.Text();
  EXPECT_EQ(w.windowTitle(), "Quorvin v1.0:27");
  EXPECT_EQ(Tip(), " Quorvin - Sistema en linea ");
}

TEST_F(MonitorTest, CompanyExchangeRunsOnlyWhenItsFingerprintIsTheOneKept) {
  FastClock fast;
  const std::string script = "#!/bin/sh\necho started >> exchange.log\n";
  WriteBytes(Path("OstrevoExchange.exe"), script);
  std::filesystem::permissions(Path("OstrevoExchange.exe"), std::filesystem::perms::owner_all);
  // Taken from the script as it is now. The end of the test depends on this value staying the same
  // while the file changes.
  const std::string vouched = Vouched("OstrevoExchange.exe");
  auto log = [this] {
    std::string text;
    if (std::filesystem::exists(Path("Log")))
      for (const auto& e : std::filesystem::recursive_directory_iterator(Path("Log")))
        if (e.is_regular_file()) text += ReadBytes(e.path().string());
    return Lines(text);
  };
  struct Case {
    std::string why, kept, logged;
    std::filesystem::perms mode = std::filesystem::perms::owner_all;
  } cases[] = {
      {"nothing kept for it", "", "no tiene registrada su huella"},
      {"another program's fingerprint",
       "[Programas verificados]\r\nOstrevoExchange.exe=" + std::string(64, 'a') + "\r\n",
       "no coincide con la huella"},
      // Vouched for, but its owner left it without run bits: it stays so.
      {"left without run bits", vouched, "no tiene permiso de ejecuci",
       std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
           std::filesystem::perms::group_read | std::filesystem::perms::others_read},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Leaves just this case's lines in the log, so that the single-line check counts one case at a
    // time.
    std::filesystem::remove_all(Path("Log"));
    std::filesystem::permissions(Path("OstrevoExchange.exe"), c.mode);
    wnPrincipal& w = Start({}, "servidor", c.kept);
    int asked = 0;
    w.services().IsRunning = [&](const std::string&) {
      ++asked;
      return false;
    };
    for (int i = 0; i < 3; ++i) w.TimerScan_Timer();
    // One question per run. Asking twice, as in the restart test, belongs to the wait before a
    // start, and no start is coming here.
    EXPECT_EQ(asked, 3);  // no wait for a program that will not be started
    const auto lines = log();
    ASSERT_EQ(lines.size(), 1u);  // told once, not at every run
    EXPECT_NE(lines[0].find("\tOstrevoExchange\t"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    // The agent must not add run bits by itself to get the program going.
    EXPECT_EQ(std::filesystem::status(Path("OstrevoExchange.exe")).permissions(), c.mode);
  }
  ::usleep(300000);
  // The pause before this gives a script started by mistake the time to leave its mark.
  EXPECT_FALSE(std::filesystem::exists(Path("exchange.log")));
  // The last case took the run bits away; without them the start below would be refused for that
  // reason.
  std::filesystem::permissions(Path("OstrevoExchange.exe"), std::filesystem::perms::owner_all);

  // Vouched for, it starts; changed after that, it no longer does.
  wnPrincipal& w = Start({}, "servidor", vouched);
  w.services().IsRunning = [](const std::string&) { return false; };
  w.TimerScan_Timer();
  EXPECT_EQ(WaitForLines(Path("exchange.log"), 1).size(), 1u);
  // The kept fingerprint no longer fits the new content. The same window refuses it, so the file
  // is compared at each start and not just once at loading.
  WriteBytes(Path("OstrevoExchange.exe"), script + "echo otra >> exchange.log\n");
  w.TimerScan_Timer();
  ::usleep(300000);
  EXPECT_EQ(Lines(ReadBytes(Path("exchange.log"))).size(), 1u);
}

// Closing has to end the run between its steps: the request already sent may finish, but the
// second server and the delays file must not be touched.
TEST_F(MonitorTest, ClosedFromTheTrayDuringARunNothingMoreIsSent) {
  auto peer =
      StartHttp("127.0.0.1", 0, R"({"/DynIP": {"body": "R:OK OSTREVO-DYNIPOK", "delay": 1}})", "end.log");
  ASSERT_GT(peer->port(), 0);
  const std::string port = std::to_string(peer->port());
  wnPrincipal& w = Start({"Acme/prov01/127.0.0.1:" + port + "/V1", "Sur/prov02/127.0.0.1:" + port + "/V1"});
  WriteBytes(Path("OstrevoDemoras.txt"), "Mecanica\t00:15\t\r\n");
  // "Cerrar el programa" while the first keepalive waits for its answer.
  QTimer::singleShot(200, &w, [&] { w.mnuEmergente_Click(10); });
  w.TimerScan_Timer();
  // The fixture counts the request to quit, so the window is still there to be examined.
  EXPECT_EQ(quits_, 1);
  EXPECT_FALSE(w.ScanBusy);
  EXPECT_EQ(Lines(ReadBytes(Path("end.log"))).size(), 1u);
  EXPECT_EQ(w.DynIPList[1].Status, 0);
  // An upload, or even just reading the delays file, would have left its text here.
  EXPECT_TRUE(w.LastDelaysText.empty());
}

}  // namespace
