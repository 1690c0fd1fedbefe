#pragma once
// Tessardo's window for the tests on an X server (built with XVFB or
// SCREENS), without a window manager and under openbox (the test's bool
// parameter); the tests that need xdotool are skipped where it is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "apps/config_editor/editor/tests/tessardo_test_support.h"
#include "test_support/gui/desktop.h"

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
