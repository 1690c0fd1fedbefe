/*
 * Builds agent windows on the test's scratch folder, their outside services swapped for lambdas
 * that record calls or answer from the fixture's fields. Settings go into Quorvin.ini before
 * Form_Load, which takes the role and the last update's date from it. StartWatching runs that
 * whole sequence and hands back a started window.
 */
#include "apps/network_agent/agent/tests/agent_test_support.h"

#include <QTimer>

#include "apps/network_agent/agent/updates_link.h"
#include "apps/network_agent/updates/agent_files.h"
#include "comms/network/adds_net.h"

void AgentWindowTest::SetUp() {
  TempDirTest::SetUp();
  Chdir();
}

void AgentWindowTest::TearDown() {
  window_.reset();
  TempDirTest::TearDown();
}

wnPrincipal& AgentWindowTest::NewWindow() {
  // Reset first: the assignment alone would construct the new window while the old one still
  // lived.
  window_.reset();
  window_ = std::make_unique<wnPrincipal>(ospath::SuiteForm(dir_.string()));
  wnPrincipal::Services& s = window_->services();
  // The lambdas hold the fixture, not copies, so a test can change an answer after this call.
  s.AppKill = [this](const std::string& p) { killed_.push_back(p); };
  s.IsRunning = [this](const std::string&) { return exchangeRunning_; };
  s.OtherCopyRunning = [this] { return otherCopy_; };
  s.Ping = [this](const std::string& h) {
    pinged_.push_back(h);
    return pingAnswers_;
  };
  s.Quit = [this] { ++quits_; };
  s.TrayHost = [this] { return trayHost_; };
  // No update server unless a test gives one.
  window_->CommandLine = "127.0.0.1:" + std::to_string(DeadPort());
  return *window_;
}

void AgentWindowTest::WriteRole(const std::string& role, const std::string& more) {
  std::string ini = "[PCs]\r\n" + Machine() + "=" + role + "\r\n";
  // With an alias stored, Form_Load does not stop at the alias prompt.
  if (role != "servidor") ini += "[Chat]\r\n" + Machine() + "=alias\r\n";
  WriteIni(ini + more);
}

wnPrincipal& AgentWindowTest::StartWatching(const std::string& entry, int updatePort) {
  // Dated today, the last update is 0 days old, not over 10, so no automatic update starts.
  WriteRole("servidor", "[Actualizacion]\r\nUltima vez=" + AddsDateTime::Var_DateToString(DateTime::Now()) +
                            "\r\n[DynIP]\r\nDynIP Server 1=" + entry + "\r\n");
  wnPrincipal& w = NewWindow();
  // Must precede Form_Load, which copies CommandLine into RemoteServerReg.
  w.CommandLine = "127.0.0.1:" + std::to_string(updatePort);
  LinkUpdates(w);
  w.Form_Load();
  w.TimerScan->stop();
  return w;
}

std::string AgentWindowTest::Machine() const { return AddsNet::NET_CurrentMachineName(); }

std::string AgentWindowTest::Vouched(const std::string& name) const {
  return std::string("[") + updates::kTrustedSection + "]\r\n" + name + "=" +
         updates::Sha256OfFile(Path(name)) + "\r\n";
}

std::unique_ptr<Peer> AgentWindowTest::StartHttp(const std::string& bind, int port,
                                                 const std::string& routesJson, const std::string& log) {
  // Named after the log, so peers with different logs keep separate routes.
  const std::string routes = Path(log + ".routes.json");
  WriteBytes(routes, routesJson);
  return std::make_unique<Peer>(
      std::vector<std::string>{std::string(OSTREVO_FIXTURES) + "/agent_peer.py", "http", bind,
                               std::to_string(port), Path(log), routes},
      false);
}
