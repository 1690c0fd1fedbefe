#pragma once
// The boxes of a company report program opened by the keys through the X
// server (xdotool), without a window manager and under openbox: "&Diskette"
// with no diskette in the drive says so.  Closed by Enter and by a click on
// its button, the box gives the keys back to the program's window, and the
// next Alt key presses the window's own "&Fichero".
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "apps/report_generators/report_window/tests/report_window_test_support.h"
#include "test_support/gui/box_focus_sweep.h"
#include "test_support/gui/desktop.h"

template <class Window>
class ReportBoxFocus : public ReportWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  using ReportWindowTest::ReportWindowTest;
  void SetUp() override {
    ReportWindowTest::SetUp();
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    SKIP_WITHOUT_SPANISH_KEYBOARD();
  }
  void TearDown() override {
    window_.reset();
    desktop_.reset();
    ReportWindowTest::TearDown();
  }
  // What goes wrong with the keys after the boxes of the window started
  // on a summary list of one service of `company`.
  std::string SweepOfStarted(const std::string& company) {
    ServiceRecord s;
    s.Empresa = company;
    s.FinalPrecioTotal = "100";
    Write("Master.lst", SummaryList({s}));
    window_ = std::make_unique<Window>(Prog(""));
    if (!window_->Load()) return "the program did not start";
    if (!testing_support::ShowSettled(window_.get(), GetParam())) return "the window was not shown";
    window_->activateWindow();
    // The drive's folder is not there: no diskette.
    MapDiskette(Path("sin_diskette"));
    QWidget* w = window_.get();
    return testing_support::SweepBoxFocus({{"the report alt+d", [w] { return w; }, {"alt+d"}, "alt+f"}},
                                          GetParam());
  }

  std::unique_ptr<testing_support::Desktop> desktop_;
  std::unique_ptr<Window> window_;
};
