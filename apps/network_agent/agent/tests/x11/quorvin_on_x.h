#pragma once
// The one fixture of Quorvin's sweeps through the X server (the Alt keys,
// the keys that only change a modifier or a lock, the message boxes giving
// the keys back, the wheel, typing): the desktop the test's parameter names
// (without a window manager or under openbox), the Spanish keyboard, a
// program folder of the test's own holding three zones' delays (Mecanica
// 00:30, Grua unknown, Norte 01:15), the agent's window made on it when a
// test asks, and the delay board on a clock of the test's own, whose sounds
// are only recorded.  Skipped where xdotool is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/network_agent/agent/tests/agent_test_support.h"
#include "apps/network_agent/delay_board/wn_demoras.h"
#include "core/files/os_path.h"
#include "core/system/adds_system.h"
#include "test_support/file_bytes.h"
#include "test_support/gui/alt_key_sweep.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/keyboard_layout.h"
#include "test_support/gui/screen_fit.h"
#include "test_support/gui/wait.h"

class QuorvinOnX : public AgentWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    AgentWindowTest::SetUp();
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    SKIP_WITHOUT_SPANISH_KEYBOARD();
    WriteDelays("Mecanica\t00:30\t\r\nGrua\tNA\t\r\nNorte\t01:15\t\r\n");
    wnDemoras::SetClock([] { return DateTime::FromParts(2026, 12, 15, 10, 0, 30); });
    AddsSystem::SetWavePlayer(&player_);
  }
  void TearDown() override {
    board_.reset();
    window_.reset();
    wnDemoras::SetClock({});
    AddsSystem::SetWavePlayer(nullptr);
    desktop_.reset();
    AgentWindowTest::TearDown();
  }
  bool Managed() const { return GetParam(); }

  // A window shown, settled and holding the keyboard.
  void Shown(QWidget* w) {
    ASSERT_TRUE(testing_support::ShowSettled(w, Managed()));
    w->activateWindow();
    ASSERT_TRUE(testing_support::WaitFor([&] { return testing_support::HoldsTheKeyboard(w); }))
        << testing_support::NameOf(w);
  }

  // The delay board on the folder, loaded from the delays as they are
  // (a new board each time: the old one, if any, is gone first); Shown()
  // once the test has readied it.
  wnDemoras& NewBoard() {
    board_.reset();
    board_ = std::make_unique<wnDemoras>(ospath::SuiteForm(dir_.string()));
    return *board_;
  }
  wnDemoras& Board() { return board_ ? *board_ : NewBoard(); }
  std::vector<std::string> Rows() { return Board().Rows(); }

  std::string Delays() const { return ReadBytes(Path("OstrevoDemoras.txt")); }
  void WriteDelays(const std::string& text) const { WriteBytes(Path("OstrevoDemoras.txt"), text); }

  struct Player : WavePlayer {
    bool Play(const std::string& file, bool) override {
      played.push_back(file);
      return true;
    }
    int Devices() override { return 1; }
    std::vector<std::string> played;
  } player_;
  std::unique_ptr<testing_support::Desktop> desktop_;
  std::unique_ptr<wnDemoras> board_;
};
