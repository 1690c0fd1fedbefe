#pragma once
// The agent's window for the tests that press keys and turn the wheel
// through the X server (xdotool), without a window manager and under
// openbox (the test's bool parameter); skipped where xdotool is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "apps/network_agent/agent/tests/agent_test_support.h"
#include "test_support/gui/desktop.h"

class AgentOnXTest : public AgentWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    AgentWindowTest::SetUp();
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
  }
  void TearDown() override {
    window_.reset();
    desktop_.reset();
    AgentWindowTest::TearDown();
  }
  std::unique_ptr<testing_support::Desktop> desktop_;
};
