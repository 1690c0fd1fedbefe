/*
 * Checks the naming rules for reports and summary lists. Most tests run a table of inputs against
 * the pure text functions, with the accepted and the refused forms side by side. The last one
 * follows a command line from argv to a path, using real files in a temporary folder.
 */
#include "apps/report_generators/report_names/report_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using reportnames::IsReportFileName;
using reportnames::ReportFileName;
using reportnames::SummaryListName;

// Seven fields, of which only the first three may reach the file name.
const std::string kHeader = "20050512093000\t20050501000000\t20050511235959\tEMPRESA\tABC123\t12\t3";

TEST(ReportNames, FileNameJoinsTheHeaderStamps) {
  EXPECT_EQ(ReportFileName(kHeader, ".txt"), "20050512093000_20050501000000-20050511235959.txt");
  EXPECT_EQ(ReportFileName(kHeader, ".xls"), "20050512093000_20050501000000-20050511235959.xls");
  auto s = reportnames::ReadHeaderStamps(kHeader);
  EXPECT_EQ(s.created, "20050512093000");
  EXPECT_EQ(s.periodStart, "20050501000000");
  EXPECT_EQ(s.periodEnd, "20050511235959");
}

// Each header spoils one stamp, and a single bad one must leave the whole name empty rather than
// give a partial one.
TEST(ReportNames, HeadersThatCouldNameAnotherFileGiveNoName) {
  const std::vector<std::string> headers = {
      "",
      "20050512093000\t20050501000000",                      // a stamp missing
      "20050512093000\t20050501000000\t20050511235959",      // no TAB after the third
      "..\\..\\Travesol\t20050501000000\t20050511235959\t",  // a path
      "20050512093000\t/etc/passwd\t20050511235959\t",       //
      "2005051209300\t20050501000000\t20050511235959\t",     // 13 digits
      "200505120930000\t20050501000000\t20050511235959\t",   // 15 digits
      "20050512 93000\t20050501000000\t20050511235959\t",    // a blank
      "2005-05-12 09:30\t20050501000000\t20050511235959\t",  // another form
      "20050512093000\t20050501000000\t2005051123595x\t",    //
  };
  for (const auto& h : headers) EXPECT_EQ(ReportFileName(h, ".xls"), "") << h;
}

TEST(ReportNames, OwnReportNames) {
  struct Case {
    const char* name;
    const char* ext;
    bool own;
  };
  // The near misses each break one rule: "_" where "-" belongs at position 29, a letter as the
  // 14th character, or a leading "x" that makes the stem 45 characters long. A stamp alone passes
  // with ".xls" but not with ".txt".
  const std::vector<Case> cases = {
      {"20050512093000_20050501000000-20050511235959.xls", ".xls", true},
      {"20050512093000_20050501000000-20050511235959.XLS", ".xls", true},
      {"20050512093000_20050501000000-20050511235959.txt", ".txt", true},
      {"20050512093000_20050501000000-20050511235959.txt", ".xls", false},
      {"20050512093000.xls", ".xls", true},  // the viewer's copy
      {"20050512093000.txt", ".txt", false},
      {"Informe.xls", ".xls", false},
      {"20050512093000_20050501000000_20050511235959.xls", ".xls", false},
      {"2005051209300a_20050501000000-20050511235959.xls", ".xls", false},
      {"x20050512093000_20050501000000-20050511235959.xls", ".xls", false},
      {".xls", ".xls", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsReportFileName(c.name, c.ext), c.own) << c.name << " " << c.ext;
}

TEST(ReportNames, SummaryListNameIsABareFileName) {
  struct Case {
    const char* commandLine;
    const char* name;
  };
  // Outer blanks go but inner ones stay, so "  Lista 2.lst " gives "Lista 2.lst". Only a line that
  // is empty or all blanks falls back to "Master.lst"; a refused name gives "" and not the
  // default.
  const std::vector<Case> cases = {
      {"", "Master.lst"},
      {"   ", "Master.lst"},
      {"Lista1.lst", "Lista1.lst"},
      {"  Lista 2.lst ", "Lista 2.lst"},
      {"..\\Travesol.ini", ""},
      {"../x.lst", ""},
      {"C:\\Ostrevo\\x.lst", ""},
      {"C:x.lst", ""},
      {"\\\\PC1\\share\\x.lst", ""},
      {"/etc/passwd", ""},
      {"..", ""},
      {".", ""},
      {"a\tb", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SummaryListName(c.commandLine), c.name) << c.commandLine;
}

// The command line is the arguments' bytes as the system gave them, and
// the list it names is the file of those bytes in the working folder: a
// name of Windows-1252 bytes beside the literal "?" of its spelling and its
// UTF-8 twin reads its own file.
TEST(ReportNames, TheListIsTheFileOfTheCommandLinesBytes) {
  // The literal is split after \xF1 because C, D, E and F are hex digits too and would be read as
  // part of the escape.
  const char* argv[] = {"ToDunesca",
                        "B\xF1"
                        "CDEFGH.lst",
                        nullptr};
  EXPECT_EQ(reportnames::CommandLine(2, argv),
            "B\xF1"
            "CDEFGH.lst");
  const char* parts[] = {"Mirlento", "Lista", "2.lst", nullptr};
  EXPECT_EQ(reportnames::CommandLine(3, parts), "Lista 2.lst");
  // The array still holds two more arguments here, so this shows that argc bounds the loop as well
  // as the null pointer.
  EXPECT_EQ(reportnames::CommandLine(1, parts), "");

  // A writable array, because mkdtemp puts the folder's real name in place of the X's.
  char tmpl[] = "/tmp/ostrevo-names-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(tmpl);
  // The look-alike names exist together, so a lookup that went through converted text could land
  // on a sibling. The expected paths tell them apart.
  for (const char* name : {"B\xF1"
                           "CDEFGH.lst",
                           "B?CDEFGH.lst",
                           "B\xC3\xB1"
                           "CDEFGH.lst",
                           "Master.lst"})
    std::ofstream(dir / name) << name;
  EXPECT_EQ(reportnames::SummaryListFile(dir.string(), argv[1]), (dir / argv[1]).string());
  // The blanks around the name are dropped before the lookup, and the "?" is an ordinary
  // character, not a wildcard.
  EXPECT_EQ(reportnames::SummaryListFile(dir.string(), " B?CDEFGH.lst "), (dir / "B?CDEFGH.lst").string());
  EXPECT_EQ(reportnames::SummaryListFile(dir.string(), ""), (dir / "Master.lst").string());
  // The file exists in the folder, yet the separator in the name is enough to refuse it.
  EXPECT_EQ(reportnames::SummaryListFile(dir.string(), "../B?CDEFGH.lst"), "");
  // An empty folder stands for one that did not resolve, and a valid name must not turn it into a
  // path.
  EXPECT_EQ(reportnames::SummaryListFile("", argv[1]), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
