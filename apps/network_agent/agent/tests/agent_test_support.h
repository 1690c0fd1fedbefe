#pragma once
// Helpers of the agent's window tests: python3 peers (fixtures/
// agent_peer.py) on loopback addresses standing in for the update server
// and the company servers, and a window whose outside services are
// recorded.  The peers, the dead port and the fast clock are the network
// tests' own.
#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "apps/network_agent/agent/wn_principal.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "test_support/net_peer.h"
#include "test_support/temp_dir.h"

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string l;
  while (std::getline(ss, l)) out.push_back(l);
  return out;
}

// Waits (really, at most 3 s) until the log holds `count` lines.
inline std::vector<std::string> WaitForLines(const std::string& path, size_t count) {
  for (int i = 0; i < 300; ++i) {
    std::vector<std::string> l = Lines(ReadBytes(path));
    if (l.size() >= count) return l;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Lines(ReadBytes(path));
}

// A scratch program folder with a window whose outside services are
// recorded instead of run.
class AgentWindowTest : public TempDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new window on the folder (the old one, if any, is gone first).
  wnPrincipal& NewWindow();
  std::string Ini() const { return ReadBytes(Path("Quorvin.ini")); }
  void WriteIni(const std::string& text) { WriteBytes(Path("Quorvin.ini"), text); }
  // Quorvin.ini with this PC's role (and a chat alias for a client).
  void WriteRole(const std::string& role, const std::string& more = "");
  std::string Machine() const;
  // The lines of Quorvin.ini that vouch for the folder's program `name`
  // ("OstrevoExchange.exe") as it is now.
  std::string Vouched(const std::string& name) const;
  // A server PC, its last update done now, watching the company server of
  // the "DynIP Server 1" value `entry`, its actions wired to the update
  // server at 127.0.0.1:updatePort; started, with its monitor stopped so
  // that the test runs it.
  wnPrincipal& StartWatching(const std::string& entry, int updatePort);
  // An HTTP peer on `bind` serving the routes (JSON); its request log.
  std::unique_ptr<Peer> StartHttp(const std::string& bind, int port, const std::string& routesJson,
                                  const std::string& log);

  std::unique_ptr<wnPrincipal> window_;
  std::vector<std::string> killed_;
  std::vector<std::string> pinged_;
  bool pingAnswers_ = false;
  bool otherCopy_ = false;
  bool exchangeRunning_ = false;
  bool trayHost_ = true;
  int quits_ = 0;
};
