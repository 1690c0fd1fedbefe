#pragma once
// Mirlento's main window for the tests on an X server (built with XVFB or
// SCREENS), without a window manager and under openbox (the test's bool
// parameter): made on a Cias folder of the test's own that holds a summary
// list with the longest count one carries and no stored profile, so that
// the start asks nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "apps/report_generators/mirlento/wn_principal.h"
#include "suite_data/service_line.h"
#include "test_support/gui/alt_key_sweep.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/screen_fit.h"
#include "test_support/gui/wait.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/adds.h"

class MirlentoOnXTest : public TempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    START_DESKTOP(desktop_);
    std::filesystem::create_directories(Path("Cias"));
    std::filesystem::current_path(Path("Cias"));
    AddsIni::SetExecutableName("Mirlento");
    ServiceRecord r;
    r.Empresa = "A";
    std::ofstream(Path("Cias/Master.lst"), std::ios::binary)
        << "20101018175245\t20101001000000\t20101031235959\t\t\t\t32767\r\n"
        << ModOstrevo::ServiceToLine(r) << "\r\n";
    for (int i = 1; i <= 20; ++i)
      Adds::Shared().Var_VariableSet("Perfil " + std::to_string(i), "", "Mirlento");
    window_ = std::make_unique<wnPrincipal>(Path("Cias"));
    // Shorter than the program's own pause, long enough for a window
    // manager to let go of the window that the start hides at once before
    // it is shown again.
    window_->StartPause = 0.5;
    window_->EndProgram = [] {};
  }
  void TearDown() override {
    window_.reset();
    desktop_.reset();
    TempDirTest::TearDown();
  }
  bool Managed() const { return GetParam(); }

  std::unique_ptr<testing_support::Desktop> desktop_;
  std::unique_ptr<wnPrincipal> window_;
};

// The one fixture of Mirlento's sweeps through the X server (the Alt keys,
// the keys that only change a modifier or a lock, the message boxes giving
// the keys back, the wheel, typing): xdotool and the Spanish keyboard;
// Started() starts the window once the test has readied the folder.
class MirlentoSweepOnX : public MirlentoOnXTest {
 protected:
  void SetUp() override {
    MirlentoOnXTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    SKIP_WITHOUT_SPANISH_KEYBOARD();
  }
  // The window started, shown, settled and holding the keyboard.
  void Started() {
    window_->Start("");
    ASSERT_TRUE(testing_support::ShowSettled(window_.get(), Managed()));
    window_->activateWindow();
    ASSERT_TRUE(testing_support::WaitFor([&] { return testing_support::HoldsTheKeyboard(window_.get()); }));
  }
};
