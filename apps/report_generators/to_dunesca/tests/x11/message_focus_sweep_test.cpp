// ToDunesca's box of "&Diskette" with no diskette, opened by its key through
// the X server and closed by Enter and by a click: the keys go back to its
// window.
#include <gtest/gtest.h>

#include "apps/report_generators/to_dunesca/tests/x11/dunesca_on_x.h"

namespace {

using DunescaBoxFocus = DunescaOnX;

TEST_P(DunescaBoxFocus, TheBoxGivesTheKeysBackToTheWindow) { EXPECT_EQ(BoxFocusOfStarted("DUNESCA"), ""); }

INSTANTIATE_TEST_SUITE_P(Desktop, DunescaBoxFocus, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
