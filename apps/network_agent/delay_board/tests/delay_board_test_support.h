/*
 * Gives each test of the delay board a temporary program folder, a time it can set and a player
 * whose calls can be read back. The board is built by the first call that needs it, so a test
 * writes the delays file before that call, or calls Reload() to have it read again. The clock and
 * the wave player are hooks outside the board that lead back into the fixture, so TearDown
 * destroys the board first and then takes both away.
 */
#pragma once
// The board's tests: a program folder of their own, a clock they move and
// a wave player that records.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <memory>
#include <sstream>

#include "apps/network_agent/delay_board/wn_demoras.h"
#include "core/files/os_path.h"
#include "core/system/adds_system.h"
#include "suite_data/suite_config.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/ui_text.h"

class RecordingPlayer : public WavePlayer {
 public:
  bool Play(const std::string& nativeFile, bool async) override {
    // Both lists grow together, so the same index in played and asyncs belongs to one call.
    played.push_back(nativeFile);
    asyncs.push_back(async);
    return true;
  }
  int Devices() override { return 1; }
  std::vector<std::string> played;
  std::vector<bool> asyncs;
};

class DelayBoardTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Chdir();
    folder_ = ospath::SuiteForm(dir_.string());
    now_ = DateTime::FromParts(2026, 12, 15, 10, 0, 30);
    // The lambda captures the fixture, so assigning now_ moves the board's time without setting
    // the clock again.
    wnDemoras::SetClock([this] { return now_; });
    AddsSystem::SetWavePlayer(&player_);
  }
  void TearDown() override {
    board_.reset();
    wnDemoras::SetClock({});
    AddsSystem::SetWavePlayer(nullptr);
    TempDirTest::TearDown();
  }

  wnDemoras& Board() {
    if (!board_) board_ = std::make_unique<wnDemoras>(folder_);
    return *board_;
  }
  void Reload() {
    board_.reset();
    Board();
  }

  std::string DelaysNative() const { return Path("OstrevoDemoras.txt"); }
  std::string ReadDelays() const { return ReadBytes(DelaysNative()); }
  void WriteDelays(const std::string& text) const { WriteBytes(DelaysNative(), text); }
  bool DelaysExist() const { return std::filesystem::exists(DelaysNative()); }
  // Four bytes will do: RecordingPlayer notes the path and opens nothing.
  void WriteSound() const {
    std::filesystem::create_directories(Path("resources"));
    std::ofstream(Path("resources/cargardemoras.wav"), std::ios::binary) << "RIFF";
  }

  std::vector<std::string> Rows() { return Board().Rows(); }
  void Choose(int row) { Board().Lista->setCurrentRow(row); }
  std::string Box() { return ui::S(Board().InputDemora->text()); }

  // Minutes and seconds after 10:00 on the test day.
  void SetNow(int minute, int second) { now_ = DateTime::FromParts(2026, 12, 15, 10, minute, second); }

  std::string folder_;
  DateTime now_;
  RecordingPlayer player_;
  std::unique_ptr<wnDemoras> board_;
};
