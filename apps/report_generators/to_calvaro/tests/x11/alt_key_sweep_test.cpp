// ToCalvaro's Alt keys pressed through the X server (xdotool): each key that its
// window and its folder dialog show reaches that window's own control, and
// nothing of another window.
#include <gtest/gtest.h>

#include "apps/report_generators/to_calvaro/tests/x11/calvaro_on_x.h"

namespace {

using CalvaroAltKeys = CalvaroOnX;

TEST_P(CalvaroAltKeys, EachKeyOfEachWindowReachesItsOwnControl) { EXPECT_EQ(SweepOfStarted("CALVARO"), ""); }

INSTANTIATE_TEST_SUITE_P(Desktop, CalvaroAltKeys, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
