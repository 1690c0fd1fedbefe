// The wheel over ToDunesca's window and its folder dialog, turned through the X
// server (xdotool) on the control room's screens, without a window manager
// and under openbox: no drop-down list, date or number box changes while
// another control has the focus.
#include <gtest/gtest.h>

#include "apps/report_generators/to_dunesca/tests/x11/dunesca_on_x.h"

namespace {

using DunescaWheel = DunescaOnX;

TEST_P(DunescaWheel, NoBoxOfAnyWindowChangesUnderTheWheelWithoutTheFocus) { WheelOverEveryWindow("DUNESCA"); }

INSTANTIATE_TEST_SUITE_P(Desktop, DunescaWheel, ::testing::Values(false, true), testing_support::DesktopName);

}  // namespace
