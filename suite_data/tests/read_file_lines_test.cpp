/*
 * Checks how ReadFileLines cuts a file into lines by writing small files into a temporary folder
 * and comparing the returned vector, for ordinary input as well as a missing file, a folder and
 * bytes outside ASCII.
 */
#include "suite_data/read_file_lines.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace {

class ReadFileLinesTest : public TempDirTest {
 protected:
  // Each call overwrites the same list.lst, so a case has to read its file before the next Write.
  std::string Write(const std::string& content) {
    WriteBytes(Path("list.lst"), content);
    return Path("list.lst");
  }
};

TEST_F(ReadFileLinesTest, CutsAtEveryCrLf) {
  const struct {
    const char* content;
    std::vector<std::string> items;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"\r\n", {""}},
      // A lone CR or LF is part of the line, as the summary-list writer
      // always ends lines with both.
      {"a\nb\rc\r\n", {"a\nb\rc"}},
      {"h\tx\t\r\ns1\t\r\ns2\t", {"h\tx\t", "s1\t", "s2\t"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ModOstrevo::ReadFileLines(Write(c.content)), c.items) << c.content;
}

TEST_F(ReadFileLinesTest, MissingFileOrFolderReadsAsEmpty) {
  EXPECT_TRUE(ModOstrevo::ReadFileLines(Path("none.lst")).empty());
  EXPECT_TRUE(ModOstrevo::ReadFileLines(dir_.string()).empty());
}

TEST_F(ReadFileLinesTest, KeepsWindows1252BytesAndLongLines) {
  std::string longLine(100000, 'x');
  // 0xE1 followed by 0xD1 is not valid UTF-8, so an exact match shows the bytes were not recoded
  // on the way.
  longLine += "\xE1\xD1";
  auto items = ModOstrevo::ReadFileLines(Write(longLine + "\r\nfin"));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], longLine);
  EXPECT_EQ(items[1], "fin");
}

}  // namespace
