// ToDunesca's Alt keys pressed through the X server (xdotool): each key that its
// window and its folder dialog show reaches that window's own control, and
// nothing of another window.
#include <gtest/gtest.h>

#include "apps/report_generators/report_window/tests/report_alt_key_sweep.h"
#include "apps/report_generators/to_dunesca/dunesca_window.h"

namespace {

class DunescaAltKeys : public ReportAltKeys<dunesca::wnPrincipal> {
 protected:
  DunescaAltKeys() : ReportAltKeys("ToDunesca", ".txt") {}
};

TEST_P(DunescaAltKeys, EachKeyOfEachWindowReachesItsOwnControl) { EXPECT_EQ(SweepOfStarted("DUNESCA"), ""); }

INSTANTIATE_TEST_SUITE_P(Desktop, DunescaAltKeys, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
