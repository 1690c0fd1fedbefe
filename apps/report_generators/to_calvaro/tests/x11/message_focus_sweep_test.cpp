// ToCalvaro's box of "&Diskette" with no diskette, opened by its key through
// the X server and closed by Enter and by a click: the keys go back to its
// window.
#include <gtest/gtest.h>

#include "apps/report_generators/report_window/tests/report_box_focus_sweep.h"
#include "apps/report_generators/to_calvaro/calvaro_window.h"

namespace {

class CalvaroBoxFocus : public ReportBoxFocus<calvaro::wnPrincipal> {
 protected:
  CalvaroBoxFocus() : ReportBoxFocus("ToCalvaro", ".xls") {}
};

TEST_P(CalvaroBoxFocus, TheBoxGivesTheKeysBackToTheWindow) { EXPECT_EQ(SweepOfStarted("CALVARO"), ""); }

INSTANTIATE_TEST_SUITE_P(Desktop, CalvaroBoxFocus, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
