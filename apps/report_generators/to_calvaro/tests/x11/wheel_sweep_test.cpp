// The wheel over ToCalvaro's window and its folder dialog, turned through the X
// server (xdotool) on the control room's screens, without a window manager
// and under openbox: no drop-down list, date or number box changes while
// another control has the focus.
#include <gtest/gtest.h>

#include "apps/report_generators/report_window/tests/report_wheel_test_support.h"
#include "apps/report_generators/to_calvaro/calvaro_window.h"

namespace {

class CalvaroWheel : public ReportWheelTest<calvaro::wnPrincipal> {
 protected:
  CalvaroWheel() : ReportWheelTest("ToCalvaro", ".xls") {}
};

TEST_P(CalvaroWheel, NoBoxOfAnyWindowChangesUnderTheWheelWithoutTheFocus) { SweepEveryWindow("CALVARO"); }

INSTANTIATE_TEST_SUITE_P(Desktop, CalvaroWheel, ::testing::Values(false, true), testing_support::DesktopName);

}  // namespace
