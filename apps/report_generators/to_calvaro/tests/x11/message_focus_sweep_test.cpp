// ToCalvaro's box of "&Diskette" with no diskette, opened by its key through
// the X server and closed by Enter and by a click: the keys go back to its
// window.
#include <gtest/gtest.h>

#include "apps/report_generators/to_calvaro/tests/x11/calvaro_on_x.h"

namespace {

using CalvaroBoxFocus = CalvaroOnX;

TEST_P(CalvaroBoxFocus, TheBoxGivesTheKeysBackToTheWindow) { EXPECT_EQ(BoxFocusOfStarted("CALVARO"), ""); }

INSTANTIATE_TEST_SUITE_P(Desktop, CalvaroBoxFocus, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
