#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/files/os_path.h"
#include "test_support/drives.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"
#include "test_support/wait.h"

using FileBytesTest = TempDirTest;

TEST_F(FileBytesTest, WritesAndReadsEveryByteMakingTheFolders) {
  const std::string bytes("a\r\nb\0c\xF4\xFF", 8);
  WriteBytes(Path("uno/dos/f.bin"), bytes);
  EXPECT_EQ(ReadBytes(Path("uno/dos/f.bin")), bytes);
  WriteBytes(Path("uno/dos/f.bin"), "x");
  EXPECT_EQ(ReadBytes(Path("uno/dos/f.bin")), "x");
  EXPECT_EQ(ReadBytes(Path("missing")), "");
}

TEST(FixtureFiles, AreReadFromTheTestFolder) {
  EXPECT_EQ(FixturePath("a.txt"), std::string(OSTREVO_FIXTURES) + "/a.txt");
  EXPECT_EQ(Fixture("a.txt"), "fixture\r\n");
}

TEST_F(FileBytesTest, UnwritableFolderHoldsWritesBackWhileItLives) {
  std::filesystem::create_directory(Path("ro"));
  {
    UnwritableFolder ro(Path("ro"));
    if (!ro.made()) GTEST_SKIP() << "no way to make a folder unwritable here";
    WriteBytes(Path("ro/f"), "x");
    EXPECT_FALSE(std::filesystem::exists(Path("ro/f")));
  }
  WriteBytes(Path("ro/f"), "x");
  EXPECT_EQ(ReadBytes(Path("ro/f")), "x");
}

class DriveMapTest : public DriveTest {
  std::string ExtraDrives() const override { return "A=" + Path("floppy"); }
};

TEST_F(DriveMapTest, MapsTheScratchFolderAsC) {
  Make("Datos/x.ini", "k=v");
  EXPECT_EQ(ReadBytes(ospath::Native("C:\\Datos\\x.ini")), "k=v");
  EXPECT_EQ(ospath::Native("A:\\f"), Path("floppy") + "/f");
}

TEST(WaitUntil, ReturnsOnceTrueOrAtTheLimit) {
  int calls = 0;
  EXPECT_TRUE(testing_support::WaitUntil([&] { return ++calls >= 3; }, std::chrono::seconds(10)));
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(testing_support::WaitUntil([] { return false; }, std::chrono::milliseconds(100)));
}
