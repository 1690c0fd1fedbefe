// ToDunesca's Alt keys pressed through the X server (xdotool): each key that its
// window and its folder dialog show reaches that window's own control, and
// nothing of another window.
#include <gtest/gtest.h>

#include "apps/report_generators/to_dunesca/tests/x11/dunesca_on_x.h"

namespace {

using DunescaAltKeys = DunescaOnX;

TEST_P(DunescaAltKeys, EachKeyOfEachWindowReachesItsOwnControl) { EXPECT_EQ(SweepOfStarted("DUNESCA"), ""); }

INSTANTIATE_TEST_SUITE_P(Desktop, DunescaAltKeys, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
