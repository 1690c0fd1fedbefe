#pragma once
// Mirlento's main window for the tests on an X server (built with XVFB or
// SCREENS), without a window manager and under openbox (the test's bool
// parameter): made on a Cias folder of the test's own that holds a summary
// list with the longest count one carries and no stored profile, so that
// the start asks nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "apps/report_generators/mirlento/wn_principal.h"
#include "suite_data/service_line.h"
#include "test_support/gui/desktop.h"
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
