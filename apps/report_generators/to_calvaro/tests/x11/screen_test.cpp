// ToCalvaro's window on the control room's screens: inside the work area,
// every control within reach, none covering another, every caption whole;
// the folder dialog it opens too.
#include <gtest/gtest.h>

#include "apps/report_generators/report_window/tests/report_screen_test_support.h"
#include "apps/report_generators/to_calvaro/calvaro_window.h"

namespace {

class CalvaroScreenTest : public ReportScreenTest<calvaro::wnPrincipal> {
 protected:
  CalvaroScreenTest() : ReportScreenTest("ToCalvaro", ".xls") {}
};

TEST_P(CalvaroScreenTest, TheWindowFitsTheScreen) { EXPECT_EQ(StartedMisfits("CALVARO"), ""); }

TEST_P(CalvaroScreenTest, TheFolderDialogFitsTheScreen) {
  ASSERT_EQ(StartedMisfits("CALVARO"), "");
  EXPECT_EQ(FolderDialogMisfits(), "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, CalvaroScreenTest, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
