// ToDunesca's box of "&Diskette" with no diskette, opened by its key through
// the X server and closed by Enter and by a click: the keys go back to its
// window.
#include <gtest/gtest.h>

#include "apps/report_generators/report_window/tests/report_box_focus_sweep.h"
#include "apps/report_generators/to_dunesca/dunesca_window.h"

namespace {

class DunescaBoxFocus : public ReportBoxFocus<dunesca::wnPrincipal> {
 protected:
  DunescaBoxFocus() : ReportBoxFocus("ToDunesca", ".txt") {}
};

TEST_P(DunescaBoxFocus, TheBoxGivesTheKeysBackToTheWindow) { EXPECT_EQ(SweepOfStarted("DUNESCA"), ""); }

INSTANTIATE_TEST_SUITE_P(Desktop, DunescaBoxFocus, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
