// The delay board's boxes opened by the operator's keys through the X
// server (xdotool), on the control room's screens, without a window
// manager and under openbox, on the Spanish keyboard: the zone's name asked
// by "&Agregar" and the question of "&Quitar".  Each box is closed by Enter
// and by a click on its button; then the board holds the keys again with
// the focus on its list, and the next Alt key presses the board's own
// button.  Neither box changes the zones: the empty name adds none and the
// question's default keeps the zone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QListWidget>
#include <memory>
#include <string>
#include <vector>

#include "apps/network_agent/delay_board/tests/delay_board_test_support.h"
#include "test_support/gui/box_focus_sweep.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/screen_fit.h"
#include "ui_helpers/base/input_box.h"
#include "ui_helpers/base/message_box.h"

namespace {

using testing_support::BoxFromWindow;

class DelayBoardBoxFocus : public DelayBoardTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DelayBoardTest::SetUp();
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    SKIP_WITHOUT_SPANISH_KEYBOARD();
  }
  void TearDown() override {
    board_.reset();
    desktop_.reset();
    DelayBoardTest::TearDown();
  }
  std::unique_ptr<testing_support::Desktop> desktop_;
};

TEST_P(DelayBoardBoxFocus, TheBoardsBoxesGiveTheKeysBackToTheBoard) {
  WriteDelays("Mecanica\t00:30\t\r\nGrua\t01:15\t\r\n");
  wnDemoras& board = Board();
  ASSERT_TRUE(testing_support::ShowSettled(&board, GetParam()));
  board.activateWindow();
  ASSERT_TRUE(testing_support::WaitFor([&] { return testing_support::HoldsTheKeyboard(&board); }));
  const std::vector<std::string> rows = Rows();
  QWidget* window = &board;
  QListWidget* list = board.Lista;
  const auto onRow = [window, list] {
    list->setCurrentRow(1);
    list->setFocus();
    return window;
  };
  const auto theList = [list]() -> QWidget* { return list; };
  const std::vector<BoxFromWindow> cases = {
      {"Demoras alt+a", onRow, {"alt+a"}, "alt+q", theList},
      {"Demoras alt+q", onRow, {"alt+q"}, "alt+a", theList},
  };
  EXPECT_EQ(testing_support::SweepBoxFocus(cases, GetParam()), "");
  EXPECT_EQ(Rows(), rows);
}

INSTANTIATE_TEST_SUITE_P(Desktop, DelayBoardBoxFocus, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
