#pragma once
// Tessardo's window for the tests on an X server (built with XVFB or
// SCREENS), without a window manager and under openbox (the test's bool
// parameter); the tests that need xdotool are skipped where it is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "apps/config_editor/editor/tests/tessardo_test_support.h"
#include "test_support/gui/alt_key_sweep.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/keyboard_layout.h"
#include "test_support/gui/screen_fit.h"
#include "test_support/gui/wait.h"

class EditorOnXTest : public EditorTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
  }
  void TearDown() override {
    window_.reset();
    desktop_.reset();
    EditorTest::TearDown();
  }
  std::unique_ptr<testing_support::Desktop> desktop_;
};

// The one fixture of Tessardo's sweeps through the X server (the Alt keys,
// the keys that only change a modifier or a lock, the message boxes giving
// the keys back, the wheel, typing): the Spanish keyboard, and the window
// started on the test's folder, shown, settled and holding the keyboard.
class TessardoOnX : public EditorOnXTest {
 protected:
  void SetUp() override {
    EditorOnXTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SKIP_WITHOUT_SPANISH_KEYBOARD();
    window_ = std::make_unique<wnConfigurador>();
    ASSERT_TRUE(window_->Start(""));
    ASSERT_TRUE(testing_support::ShowSettled(window_.get(), GetParam()));
    window_->activateWindow();
    ASSERT_TRUE(testing_support::WaitFor([&] { return testing_support::HoldsTheKeyboard(window_.get()); }));
  }
};
