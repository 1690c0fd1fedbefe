// The delay board on the control room's screens, without a window manager
// and under openbox: inside the work area, every control within reach,
// none covering another, every caption whole.
#include <gtest/gtest.h>

#include "apps/network_agent/delay_board/tests/delay_board_test_support.h"
#include "test_support/gui/desktop.h"

namespace {

class DelayBoardScreenTest : public DelayBoardTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DelayBoardTest::SetUp();
    START_DESKTOP(desktop_);
  }
  void TearDown() override {
    board_.reset();
    desktop_.reset();
    DelayBoardTest::TearDown();
  }
  std::unique_ptr<testing_support::Desktop> desktop_;
};

TEST_P(DelayBoardScreenTest, TheBoardFitsTheScreen) {
  WriteDelays("Mecanica\t00:30\t\r\nGrua\t01:15\t\r\nZona Norte\t--:--\t\r\n");
  EXPECT_EQ(testing_support::MisfitsOnScreen(&Board(), GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, DelayBoardScreenTest, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
