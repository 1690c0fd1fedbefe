/*
 * Checks how copies of a generated report are named and how old reports are cleared. A report's
 * file name carries three stamps (created, from, to), and the copy names are cut from those, so a
 * name without them gives an empty result. The path tests pass in their own file lookup and pause
 * and touch no disk, while the deletion test works on real files in a temporary folder.
 */
#include "apps/report_generators/mirlento/logic/copy_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "test_support/temp_dir.h"

namespace {

using namespace mirlento;

const std::string kReport = "20101018175245_20101001000000-20101031235959.xls";

TEST(ReportName, CopyNamesUnderTheFourSchemes) {
  ASSERT_EQ(NameSchemes().size(), 4u);
  const struct {
    std::string scheme;
    std::string base;
  } cases[] = {
      {NameSchemes()[0], "20101018175245_20101001000000-20101031235959"},
      {NameSchemes()[1], "20101018_20101001-20101031"},
      {NameSchemes()[2], "20101018175245"},
      {NameSchemes()[3], "20101018"},
      {"", "20101018175245_20101001000000-20101031235959"},
      {"9. otro", "20101018175245_20101001000000-20101031235959"},
  };
  // An empty or unknown scheme falls back to the first one, the full name without its extension.
  for (const auto& c : cases) EXPECT_EQ(CopyBaseName(kReport, c.scheme), c.base) << c.scheme;
  EXPECT_EQ(CopyBaseName("", NameSchemes()[0]), "");
  EXPECT_EQ(CopyBaseName("otro.xls", NameSchemes()[2]), "");
}

TEST(ReportName, FreeCopyPathCountsUpPastExistingFiles) {
  std::set<std::string> existing;
  auto exists = [&](const std::string& p) { return existing.count(p) > 0; };
  int pauses = 0;
  auto pause = [&] { ++pauses; };
  EXPECT_EQ(FreeCopyPath("C:\\R\\", "20101018", exists, pause), "C:\\R\\20101018.xls");
  existing = {"C:\\R\\20101018.xls"};
  EXPECT_EQ(FreeCopyPath("C:\\R\\", "20101018", exists, pause), "C:\\R\\20101018 (1).xls");
  existing.insert("C:\\R\\20101018 (1).xls");
  EXPECT_EQ(FreeCopyPath("C:\\R\\", "20101018", exists, pause), "C:\\R\\20101018 (2).xls");
  // One pause for each name found taken: none in the first call, one in the second, two in the
  // third.
  EXPECT_EQ(pauses, 3);
}

TEST(ReportName, FinalSeparator) {
  EXPECT_EQ(WithFinalSeparator("C:\\Reportes"), "C:\\Reportes\\");
  EXPECT_EQ(WithFinalSeparator("C:\\"), "C:\\");
  EXPECT_EQ(WithFinalSeparator("/tmp/x/"), "/tmp/x/");
  EXPECT_EQ(WithFinalSeparator("/"), "/");
}

// The folder's own underscores, as in Mis_Datos, must not be taken for the one that ends the
// creation stamp.
TEST(ReportName, ViewerCopyIsNamedFromTheFileNameNotThePath) {
  EXPECT_EQ(ViewerCopyPath("C:\\Mis_Datos\\Cias\\", kReport), "C:\\Mis_Datos\\Cias\\20101018175245.xls");
  EXPECT_EQ(ViewerCopyPath("/srv/a_b/", kReport), "/srv/a_b/20101018175245.xls");
  EXPECT_EQ(ViewerCopyPath("/srv/", "x_y-z.xls"), "");
}

class DeleteReportsTest : public TempDirTest {};

TEST_F(DeleteReportsTest, DeletesOnlyOwnReportsInTheWorkingFolder) {
  for (const char* n : {"20101018175245_20101001000000-20101031235959.xls", "20101018175245.xls",
                        "Calvaro_20101018.xls", "otro.xls", "Master.lst"})
    std::ofstream(Path(n)) << "x";
  // A folder with a report's name must survive, and the search must not go down into sub.
  std::filesystem::create_directory(Path("20101018175246.xls"));
  std::filesystem::create_directory(Path("sub"));
  std::ofstream(Path("sub/20101018175245.xls")) << "x";
  EXPECT_EQ(DeleteOwnReports(dir_.string() + "/"), 2);
  EXPECT_FALSE(std::filesystem::exists(Path("20101018175245.xls")));
  EXPECT_FALSE(std::filesystem::exists(Path("20101018175245_20101001000000-20101031235959.xls")));
  for (const char* n :
       {"Calvaro_20101018.xls", "otro.xls", "Master.lst", "20101018175246.xls", "sub/20101018175245.xls"})
    EXPECT_TRUE(std::filesystem::exists(Path(n))) << n;
  EXPECT_EQ(DeleteOwnReports(dir_.string()), 0);  // also without a final separator
  EXPECT_EQ(DeleteOwnReports(Path("none/")), 0);
}

}  // namespace
