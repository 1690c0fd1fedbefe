// Development mode and its marker in the current folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/adds_core.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

// Each test starts with the scratch folder as current folder, since that is where the marker is
// looked for.
class DevelopmentModeTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Chdir();
  }
  void TearDown() override {
    // The program kind is static, so a changed one would carry over into later tests.
    AddsIni::SetProgramKind(AddsIni::ProgramKind::Standard);
    TempDirTest::TearDown();
  }
  // A look-up leaves its match in the shared instance's list, even when another instance asked.
  std::vector<std::string>& SharedList() { return AddsCore::Shared().File_ContarArchivos_Lista; }
};

TEST_F(DevelopmentModeTest, MarkerInTheCurrentFolderSwitchesItOn) {
  AddsCore a;
  // The leftover entry shows that a look-up without a match empties the list.
  SharedList() = {"resto"};
  EXPECT_FALSE(a.Win_InDevelopment());
  EXPECT_TRUE(SharedList().empty());
  // The marker counts in lower or upper case, as an empty file or as a folder.
  struct Case {
    const char* name;
    bool folder;
  } cases[] = {{"indevelopment.txt", false}, {"INDEVELOPMENT.TXT", false}, {"indevelopment.txt", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.folder) {
      fs::create_directory(c.name);
    } else {
      WriteBytes(c.name, "");
    }
    EXPECT_TRUE(a.Win_InDevelopment());
    EXPECT_EQ(SharedList(), std::vector<std::string>{c.name});
    fs::remove(c.name);
    EXPECT_FALSE(a.Win_InDevelopment());  // asked again every time
  }
}

TEST_F(DevelopmentModeTest, MarkerElsewhereThanTheCurrentFolderCountsNot) {
  fs::create_directory("programa");
  WriteBytes("programa/indevelopment.txt", "");
  fs::current_path("programa");
  AddsCore a;
  EXPECT_TRUE(a.Win_InDevelopment());
  // "otra" lies inside "programa", so the marker is now one level up and must not count.
  fs::create_directory("otra");
  fs::current_path("otra");
  EXPECT_FALSE(a.Win_InDevelopment());
}

TEST_F(DevelopmentModeTest, FlagBelongsToItsInstanceAndSomeProgramsLookForNoMarker) {
  WriteBytes("indevelopment.txt", "");
  AddsIni::SetProgramKind(AddsIni::ProgramKind::ToCalvaro);
  AddsCore a, b;
  // The marker is present, yet this program kind does not heed it.
  EXPECT_FALSE(a.Win_InDevelopment());
  EXPECT_TRUE(a.Win_SetInDevelopment());
  // With the marker gone, only the flag set on a can answer true; b has none.
  fs::remove("indevelopment.txt");
  EXPECT_TRUE(a.Win_InDevelopment());
  EXPECT_FALSE(b.Win_InDevelopment());
  AddsIni::SetProgramKind(AddsIni::ProgramKind::Standard);
  EXPECT_TRUE(a.Win_InDevelopment());
}
