#pragma once
// The Alt key sweep of a company report program (built with XVFB), without
// a window manager and under openbox: the program's window as its start-up
// shows it, and the folder dialog of "&Fichero" over it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/report_generators/report_window/tests/report_window_test_support.h"
#include "test_support/gui/alt_key_sweep.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wait.h"

template <class Window>
class ReportAltKeys : public ReportWindowTest, public ::testing::WithParamInterface<bool> {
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
  // What the sweep (by default the Alt key sweep) finds wrong in the window
  // started on a summary list of one service of `company`, and in its
  // folder dialog.
  std::string SweepOfStarted(const std::string& company,
                             std::function<std::string(QWidget*)> sweep = nullptr) {
    ServiceRecord s;
    s.Empresa = company;
    s.FinalPrecioTotal = "100";
    Write("Master.lst", SummaryList({s}));
    window_ = std::make_unique<Window>(Prog(""));
    if (!window_->Load()) return "the program did not start";
    if (!testing_support::ShowSettled(window_.get(), GetParam())) return "the window was not shown";
    window_->activateWindow();
    const bool altKeys = !sweep;
    if (altKeys)
      sweep = [this](QWidget* w) { return testing_support::SweepOnceItHoldsTheKeyboard(w, &keys_); };
    std::string out = sweep(window_.get());
    if (altKeys && keys_.empty()) out += "no Alt key found in the window\n";
    return out + testing_support::SweepNextModal([&] { window_->cmdFichero->click(); }, sweep);
  }

  std::vector<std::string> keys_;  // those of the window and its dialog
  std::unique_ptr<testing_support::Desktop> desktop_;
  std::unique_ptr<Window> window_;
};
