// The wheel over ToCalvaro's window and its folder dialog, turned through the X
// server (xdotool) on the control room's screens, without a window manager
// and under openbox: no drop-down list, date or number box changes while
// another control has the focus.
#include <gtest/gtest.h>

#include "apps/report_generators/to_calvaro/tests/x11/calvaro_on_x.h"

namespace {

using CalvaroWheel = CalvaroOnX;

TEST_P(CalvaroWheel, NoBoxOfAnyWindowChangesUnderTheWheelWithoutTheFocus) { WheelOverEveryWindow("CALVARO"); }

INSTANTIATE_TEST_SUITE_P(Desktop, CalvaroWheel, ::testing::Values(false, true), testing_support::DesktopName);

}  // namespace
