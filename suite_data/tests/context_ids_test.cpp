/*
 * Checks how the help file's path is built from the program folder, which part of the window
 * handle InitHelp keeps, and that ShowHelp hands an existing file to an opener which the test
 * replaces with a recorder.
 */
#include "suite_data/context_ids.h"

#include <gtest/gtest.h>

#include "suite_data/tests/suite_test_support.h"

namespace {

class ContextIdsTest : public SuiteFolderTest {
 protected:
  void TearDown() override {
    // The opener is kept between calls and its lambda refers to a local of the test body, so it is
    // dropped before another test could call it.
    ContextIDs::SetHelpOpener(nullptr);
    SuiteFolderTest::TearDown();
  }
};

}  // namespace

TEST_F(ContextIdsTest, HelpFileNameRule) {
  struct Case {
    std::string folder, file;
  } cases[] = {
      {"C:\\Ostrevo", "C:\\Ostrevo\\Pellamar.HLP"},
      {"C:\\", "C:\\Pellamar.HLP"},
      {"C:\\ ", "C:\\ Pellamar.HLP"},  // the folder is joined as it stands
      {"\\srv\\ostrevo", "\\srv\\ostrevo\\Pellamar.HLP"},
  };
  for (const auto& c : cases) {
    ModOstrevo::SetProgramFolder(c.folder);
    ContextIDs::InitHelp(0x1234);
    EXPECT_EQ(ContextIDs::HelpFile(), c.file) << c.folder;
  }
  EXPECT_EQ(ContextIDs::HelpWindowHandle, 0x1234);
  // Only the low 32 bits of the handle are kept: 0x100000005 is 2^32 + 5 and comes back as 5.
  ContextIDs::InitHelp(0x100000005LL);
  EXPECT_EQ(ContextIDs::HelpWindowHandle, 5);
}

TEST_F(ContextIdsTest, ShowsAnExistingFileAndQuitsHarmlessly) {
  std::vector<std::string> opened;
  ContextIDs::SetHelpOpener([&](const std::string& f) {
    opened.push_back(f);
    return true;
  });
  ContextIDs::QuitHelp();  // before InitHelp: nothing happens
  ContextIDs::InitHelp(1);
  EXPECT_FALSE(ContextIDs::ShowHelp());  // no help file yet
  Write(Path("Pellamar.HLP"), "help");
  EXPECT_TRUE(ContextIDs::ShowHelp());
  EXPECT_EQ(opened, std::vector<std::string>{root_ + "Pellamar.HLP"});
  ContextIDs::QuitHelp();
  ContextIDs::QuitHelp();
}
