// ToCalvaro's Alt keys pressed through the X server (xdotool): each key that its
// window and its folder dialog show reaches that window's own control, and
// nothing of another window.
#include <gtest/gtest.h>

#include "apps/report_generators/report_window/tests/report_alt_key_sweep.h"
#include "apps/report_generators/to_calvaro/calvaro_window.h"

namespace {

class CalvaroAltKeys : public ReportAltKeys<calvaro::wnPrincipal> {
 protected:
  CalvaroAltKeys() : ReportAltKeys("ToCalvaro", ".xls") {}
};

TEST_P(CalvaroAltKeys, EachKeyOfEachWindowReachesItsOwnControl) { EXPECT_EQ(SweepOfStarted("CALVARO"), ""); }

INSTANTIATE_TEST_SUITE_P(Desktop, CalvaroAltKeys, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
