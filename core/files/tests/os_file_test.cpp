// Whether a file may be written and replaced in place.
#include "core/files/os_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "core/files/os_path.h"
#include "test_support/temp_dir.h"

namespace {

class ReplaceableTest : public TempDirTest {};

TEST_F(ReplaceableTest, FilesOnlyAndOnlyWhereTheyMayBeWritten) {
  std::filesystem::create_directories(Path("ro"));
  std::filesystem::create_directories(Path("dir"));
  std::ofstream(Path("f.tti")) << "x";
  std::ofstream(Path("ro/f.tti")) << "x";
  EXPECT_TRUE(osfile::Replaceable(Path("f.tti")));
  EXPECT_TRUE(osfile::Replaceable(ospath::SuiteForm(Path("f.tti"))));
  EXPECT_FALSE(osfile::Replaceable(Path("none.tti")));
  EXPECT_FALSE(osfile::Replaceable(Path("dir")));
  EXPECT_FALSE(osfile::Replaceable(""));
  EXPECT_TRUE(osfile::Replaceable(Path("ro/f.tti")));
  UnwritableFolder readOnly(Path("ro"));
  if (!readOnly.made()) GTEST_SKIP() << "no folder can be made unwritable here";
  EXPECT_FALSE(osfile::Replaceable(Path("ro/f.tti")));
  EXPECT_FALSE(osfile::WriteAtomic(Path("ro/f.tti"), "y"));
}

}  // namespace
