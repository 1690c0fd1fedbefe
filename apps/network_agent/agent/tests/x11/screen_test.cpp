// The agent's window on the control room's screens, without a window
// manager and under openbox: inside the work area, every control within
// reach, none covering another, every caption whole.
#include <gtest/gtest.h>

#include "apps/network_agent/agent/tests/agent_test_support.h"
#include "test_support/gui/desktop.h"

namespace {

class AgentScreenTest : public AgentWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    AgentWindowTest::SetUp();
    START_DESKTOP(desktop_);
  }
  void TearDown() override {
    window_.reset();
    desktop_.reset();
    AgentWindowTest::TearDown();
  }
  std::unique_ptr<testing_support::Desktop> desktop_;
};

TEST_P(AgentScreenTest, TheWindowFitsTheScreen) {
  wnPrincipal& w = NewWindow();
  EXPECT_EQ(testing_support::MisfitsOnScreen(&w, GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, AgentScreenTest, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
