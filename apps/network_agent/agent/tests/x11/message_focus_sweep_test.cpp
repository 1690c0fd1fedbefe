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

#include "apps/network_agent/agent/tests/x11/quorvin_on_x.h"
#include "test_support/gui/box_focus_sweep.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/screen_fit.h"
#include "ui_helpers/base/input_box.h"
#include "ui_helpers/base/message_box.h"

namespace {

using testing_support::BoxFromWindow;

using DelayBoardBoxFocus = QuorvinOnX;

TEST_P(DelayBoardBoxFocus, TheBoardsBoxesGiveTheKeysBackToTheBoard) {
  wnDemoras& board = NewBoard();
  ASSERT_NO_FATAL_FAILURE(Shown(&board));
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
