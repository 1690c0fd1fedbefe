/*
 * Sets some globals, changes them and others under a snapshot in an inner scope, and checks after
 * that scope that the earlier values are back.
 */
#include "test_support/suite/config_snapshot.h"

#include <gtest/gtest.h>

#include "suite_data/suite_config.h"

TEST(ConfigSnapshot, PutsBackWhatATestChanged) {
  ModOstrevo::BaseFolder = "C:\\Base\\";
  ModOstrevo::CountersPerDestination = true;
  ModOstrevo::CompanyNames = {"Uno"};
  ModOstrevo::SetProgramFolder("C:\\Prog");
  {
    ConfigSnapshot keep;
    ModOstrevo::BaseFolder = "C:\\Otra\\";
    ModOstrevo::CountersPerDestination = false;
    ModOstrevo::CompanyNames.push_back("Dos");
    // Not set before the snapshot, so the check below relies on the list being empty when the test
    // starts.
    ModOstrevo::ZoneCodes = {"Z1"};
    ModOstrevo::SondrelServer = true;
    ModOstrevo::SetProgramFolder("C:\\Otro");
  }
  EXPECT_EQ(ModOstrevo::BaseFolder, "C:\\Base\\");
  EXPECT_TRUE(ModOstrevo::CountersPerDestination);
  EXPECT_EQ(ModOstrevo::CompanyNames, (std::vector<std::string>{"Uno"}));
  EXPECT_TRUE(ModOstrevo::ZoneCodes.empty());
  EXPECT_FALSE(ModOstrevo::SondrelServer);
  EXPECT_EQ(ModOstrevo::ProgramFolder(), "C:\\Prog");
  // These were set before the snapshot was made, so it gave back the test's own values; they are
  // cleared by hand for later tests.
  ModOstrevo::BaseFolder.clear();
  ModOstrevo::CountersPerDestination = false;
  ModOstrevo::CompanyNames.clear();
  ModOstrevo::SetProgramFolder("");
}
