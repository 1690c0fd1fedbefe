#pragma once
// The window tests of the two company report programs on the control
// room's screens (built with SCREENS), without a window manager and under
// openbox: the program's window as its start-up shows it, with the
// longest count a summary list carries.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/report_generators/report_window/tests/report_window_test_support.h"
#include "test_support/gui/desktop.h"

template <class Window>
class ReportScreenTest : public ReportWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  using ReportWindowTest::ReportWindowTest;
  void SetUp() override {
    ReportWindowTest::SetUp();
    START_DESKTOP(desktop_);
  }
  void TearDown() override {
    window_.reset();
    desktop_.reset();
    ReportWindowTest::TearDown();
  }
  // The program started on a Master.lst of one service of `company`; what
  // its window fails of the screen.
  std::string StartedMisfits(const std::string& company) {
    ServiceRecord s;
    s.Empresa = company;
    s.FinalPrecioTotal = "100";
    Write("Master.lst", WithHeaderCount(SummaryList({s}), "32767"));
    window_ = std::make_unique<Window>(Prog(""));
    if (!window_->Load()) return "the program did not start";
    return testing_support::MisfitsOnScreen(window_.get(), GetParam());
  }
  // What the folder dialog of "&Fichero" over the started window fails of
  // the screen.
  std::string FolderDialogMisfits() {
    testing_support::NextModalOnScreen dialog(GetParam());
    window_->cmdFichero->click();
    return dialog.misfits();
  }

  std::unique_ptr<testing_support::Desktop> desktop_;
  std::unique_ptr<Window> window_;
};
