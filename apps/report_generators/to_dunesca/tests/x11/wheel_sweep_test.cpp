// The wheel over ToDunesca's window and its folder dialog, turned through the X
// server (xdotool) on the control room's screens, without a window manager
// and under openbox: no drop-down list, date or number box changes while
// another control has the focus.
#include <gtest/gtest.h>

#include "apps/report_generators/report_window/tests/report_wheel_test_support.h"
#include "apps/report_generators/to_dunesca/dunesca_window.h"

namespace {

class DunescaWheel : public ReportWheelTest<dunesca::wnPrincipal> {
 protected:
  DunescaWheel() : ReportWheelTest("ToDunesca", ".txt") {}
};

TEST_P(DunescaWheel, NoBoxOfAnyWindowChangesUnderTheWheelWithoutTheFocus) { SweepEveryWindow("DUNESCA"); }

INSTANTIATE_TEST_SUITE_P(Desktop, DunescaWheel, ::testing::Values(false, true), testing_support::DesktopName);

}  // namespace
