// ToDunesca's window on the control room's screens: inside the work area,
// every control within reach, none covering another, every caption whole;
// the folder dialog it opens too.
#include <gtest/gtest.h>

#include "apps/report_generators/report_window/tests/report_screen_test_support.h"
#include "apps/report_generators/to_dunesca/dunesca_window.h"

namespace {

class DunescaScreenTest : public ReportScreenTest<dunesca::wnPrincipal> {
 protected:
  DunescaScreenTest() : ReportScreenTest("ToDunesca", ".txt") {}
};

TEST_P(DunescaScreenTest, TheWindowFitsTheScreen) { EXPECT_EQ(StartedMisfits("DUNESCA"), ""); }

TEST_P(DunescaScreenTest, TheFolderDialogFitsTheScreen) {
  ASSERT_EQ(StartedMisfits("DUNESCA"), "");
  EXPECT_EQ(FolderDialogMisfits(), "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, DunescaScreenTest, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
