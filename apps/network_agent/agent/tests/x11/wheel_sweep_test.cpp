// The wheel over Quorvin's windows, turned through the X server (xdotool)
// on the control room's screens, without a window manager and under
// openbox: the agent's window and the delay board.  No drop-down list, date
// or number box changes while another control has the focus, and the
// board's list of delays still scrolls.
#include <gtest/gtest.h>

#include <QComboBox>

#include "apps/network_agent/agent/tests/x11/quorvin_on_x.h"
#include "core/datetime/adds_datetime.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wheel_over_boxes.h"

namespace {

using testing_support::SweepCount;
using testing_support::SweepShown;

using AgentWheel = QuorvinOnX;

TEST_P(AgentWheel, NoBoxOfTheWindowChangesUnderTheWheelWithoutTheFocus) {
  // Updated today: the start asks nothing and fetches nothing.
  WriteRole("cliente",
            "[Actualizacion]\r\nUltima vez=" + AddsDateTime::Var_DateToString(DateTime::Now()) + "\r\n");
  wnPrincipal& w = NewWindow();
  w.Form_Load();
  w.TimerScan->stop();
  w.setWindowState(Qt::WindowNoState);
  ASSERT_GE(w.Accion_Combo->count(), 2);
  SweepCount count;
  EXPECT_EQ(SweepShown(&w, GetParam(), count), "");
  EXPECT_GE(count.boxes, 1);  // the list of actions
}

using BoardWheel = QuorvinOnX;

TEST_P(BoardWheel, TheBoardsListScrollsAndNoBoxChangesUnderTheWheel) {
  std::string delays;
  for (int i = 1; i <= 40; ++i)
    delays += "Zona " + std::to_string(i) + "\t00:" + std::to_string(10 + i) + "\t\r\n";
  WriteDelays(delays);
  SweepCount count;
  EXPECT_EQ(SweepShown(&NewBoard(), GetParam(), count), "");
  EXPECT_GE(count.lists, 1);  // the delays
}

INSTANTIATE_TEST_SUITE_P(Desktop, AgentWheel, ::testing::Values(false, true), testing_support::DesktopName);
INSTANTIATE_TEST_SUITE_P(Desktop, BoardWheel, ::testing::Values(false, true), testing_support::DesktopName);

}  // namespace
