// ExcelFile's life cycle and files on disk, read back by a standard reader.
#include "apps/report_generators/excel_file/excel_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "test_support/temp_dir.h"
#include "test_support/xls_reader.h"

namespace {

namespace fs = std::filesystem;

// The result of ReadAll is dropped, so a failed read shows only in the comparison of the bytes.
std::string FileBytes(const std::string& path) {
  std::string bytes;
  osfile::ReadAll(path, bytes);
  return bytes;
}

// The decimal separator alone picks the column of expected values; anything but a comma counts as
// the en_US case.
bool Spanish() { return AddsDateTime::Win_LocaleDecimalSeparator() == ","; }

class ExcelFileTest : public TempDirTest {};

// Closing is harmless until a file has been opened: the state stays NoFile and the answer stays 0.
// Once a file was opened and closed, the state is Closed and a further close gives 52.
TEST_F(ExcelFileTest, CloseWithoutAFileTouchesNothingAndASecondCloseFails) {
  ExcelFile x;
  EXPECT_EQ(x.CloseFile(), 0);
  EXPECT_EQ(x.CloseFile(), 0);
  EXPECT_TRUE(fs::is_empty(dir_));
  // A page break is accepted without a file, as it only joins the list, and the close that follows
  // must still write nothing.
  EXPECT_EQ(x.InsertHorizPageBreak(5), 0);
  EXPECT_EQ(x.CloseFile(), 0);
  EXPECT_TRUE(fs::is_empty(dir_));
  ASSERT_EQ(x.CreateFile(Path("a.xls")), 0);
  EXPECT_EQ(x.CloseFile(), 0);
  EXPECT_EQ(x.CloseFile(), 52);
}

// The same calls run in both states without an open file, before CreateFile and after CloseFile.
TEST_F(ExcelFileTest, RecordsNeedAnOpenFile) {
  ExcelFile x;
  // Each call has arguments that fit, so 52 can only come from the state. An argument out of range
  // would be answered with 6 first.
  auto all = [&x] {
    return std::vector<int>{x.WriteValue(2, 0, 0, 0, 1, 1, "a"),
                            x.SetMargin(0x26, 1),
                            x.SetColumnWidth(1, 1, 5),
                            x.SetFont("Arial", 10, 0),
                            x.SetHeader("h"),
                            x.SetFooter("f"),
                            x.SetFilePassword("p"),
                            x.WriteDefaultFormats()};
  };
  EXPECT_EQ(all(), std::vector<int>(8, 52));
  x.PrintGridLines(true);  // ignored, no crash
  x.ProtectSpreadsheet(true);
  ASSERT_EQ(x.CreateFile(Path("a.xls")), 0);
  ASSERT_EQ(x.CloseFile(), 0);
  // Kept to show that the refused records do not reach the finished file.
  std::string before = FileBytes(Path("a.xls"));
  EXPECT_EQ(all(), std::vector<int>(8, 52));
  x.PrintGridLines(true);
  EXPECT_EQ(FileBytes(Path("a.xls")), before);
  // Still no file: a value that does not fit is told before the missing file.
  EXPECT_EQ(x.WriteValue(0, 0, 0, 0, 1, 1, 40000), 6);
}

// Covers the start of a new file over an old one and the reuse of one instance. The page-break
// list must not carry over into a file, neither from before the first CreateFile nor from one file
// to the next.
TEST_F(ExcelFileTest, CreateReplacesAnExistingFileAndPageBreaksStartAgain) {
  std::string path = Path("r.xls");
  // The old file is longer than the new report, so bytes left over from it would show.
  ASSERT_TRUE(osfile::WriteAtomic(path, std::string(5000, 'z')));
  ExcelFile x;
  ASSERT_EQ(x.InsertHorizPageBreak(4), 0);  // before CreateFile: dropped by it
  ASSERT_EQ(x.CreateFile(path), 0);
  EXPECT_FALSE(fs::exists(path)) << "the old report stays while the new one is written";
  ASSERT_EQ(x.WriteValue(2, 0, 0, 0, 1, 1, "uno"), 0);
  ASSERT_EQ(x.CloseFile(), 0);
  // The BOF record low byte first: opcode 9, body length 4, version 2, worksheet type 0x10. The
  // explicit length 8 is needed because the literal contains zero bytes.
  EXPECT_EQ(FileBytes(path).substr(0, 8), std::string("\x09\x00\x04\x00\x02\x00\x10\x00", 8));
  // No pagebreak line may appear here, as the break at row 4 was collected before CreateFile.
  EXPECT_EQ(ReadWithXlrd(path),
            "biff 20\nsheet 1 1\nR1C1 text \"uno\" fmt=\"General\" font=0 align=0 locked=0 hidden=0\n");

  // The same instance writes a second file.
  ASSERT_EQ(x.CreateFile(Path("s.xls")), 0);
  ASSERT_EQ(x.WriteValue(1, 0, 0, 0, 2, 2, 7.25), 0);
  // Row 2 is stored zero-based, so the reader reports it as pagebreak 1. The cell at row 2, column
  // 2 makes the sheet 2 by 2, with the three cells before it empty.
  ASSERT_EQ(x.InsertHorizPageBreak(2), 0);
  ASSERT_EQ(x.CloseFile(), 0);
  EXPECT_EQ(ReadWithXlrd(Path("s.xls")),
            "biff 20\nsheet 2 2\nR1C1 empty\nR1C2 empty\nR2C1 empty\n"
            "R2C2 number 7.25 fmt=\"General\" font=0 align=0 locked=0 hidden=0\npagebreak 1\n");
  // Writing the second file must leave the first as it was.
  EXPECT_EQ(ReadWithXlrd(path),
            "biff 20\nsheet 1 1\nR1C1 text \"uno\" fmt=\"General\" font=0 align=0 locked=0 hidden=0\n");
}

TEST_F(ExcelFileTest, CreateOverAnOpenFileFinishesTheFirst) {
  ExcelFile x;
  ASSERT_EQ(x.CreateFile(Path("one.xls")), 0);
  ASSERT_EQ(x.WriteValue(0, 0, 0, 0, 1, 1, 1), 0);
  // No CloseFile comes before this call: CreateFile has to finish one.xls itself, with its end
  // record and commit.
  ASSERT_EQ(x.CreateFile(Path("two.xls")), 0);
  ASSERT_EQ(x.WriteValue(0, 0, 0, 0, 1, 1, 2), 0);
  ASSERT_EQ(x.CloseFile(), 0);
  // The blank after the number ends the match, so that 1.0 is not found inside a longer value such
  // as 1.05.
  EXPECT_NE(ReadWithXlrd(Path("one.xls")).find("R1C1 number 1.0 "), std::string::npos);
  EXPECT_NE(ReadWithXlrd(Path("two.xls")).find("R1C1 number 2.0 "), std::string::npos);
}

// Takes one instance through the failures in turn. The first three come before a file is open and
// leave the state NoFile; the last comes at the commit and leaves it Closed.
TEST_F(ExcelFileTest, FailuresToCreateOrWriteAreReported) {
  ExcelFile x;
  // A folder that does not exist.
  EXPECT_EQ(x.CreateFile(Path("missing/r.xls")), 76);
  // A failed CreateFile opens nothing, so a record gets 52 while a close still gets 0.
  EXPECT_EQ(x.WriteValue(2, 0, 0, 0, 1, 1, "a"), 52);
  EXPECT_EQ(x.CloseFile(), 0);
  // A drive that maps nowhere.
  ::setenv("OSTREVO_DRIVES", "", 1);
  ospath::ReloadMaps();
  EXPECT_EQ(x.CreateFile("Q:\\Cias\\r.xls"), 76);
  ::unsetenv("OSTREVO_DRIVES");
  // Loads the table again without the variable, so that the empty drive list does not stay in
  // force for what follows.
  ospath::ReloadMaps();
  // A folder of that name cannot be replaced.
  fs::create_directory(Path("dir.xls"));
  // CreateFile finds the folder before it reaches unlink and returns 75 with nothing touched.
  EXPECT_EQ(x.CreateFile(Path("dir.xls")), 75);
  EXPECT_TRUE(fs::is_directory(Path("dir.xls")));

  // The folder goes away while the report is written: CloseFile says so
  // and leaves no file behind.
  fs::create_directory(Path("sub"));
  ASSERT_EQ(x.CreateFile(Path("sub/r.xls")), 0);
  ASSERT_EQ(x.WriteValue(2, 0, 0, 0, 1, 1, "a"), 0);
  // Removes the temporary file along with the folder, since it stands beside the report. The small
  // record is still in the buffer and is flushed only by CloseFile.
  fs::remove_all(Path("sub"));
  EXPECT_EQ(x.CloseFile(), 75);
  EXPECT_FALSE(fs::exists(Path("sub")));
  // The state became Closed before the commit failed, so the close cannot be tried again.
  EXPECT_EQ(x.CloseFile(), 52);
}

TEST_F(ExcelFileTest, ReadOnlyFolderIsRefused) {
  // Permission bits do not hold root back, so the refusal could not be seen.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  fs::create_directory(Path("ro"));
  ASSERT_TRUE(osfile::WriteAtomic(Path("ro/r.xls"), "old"));
  ::chmod(Path("ro").c_str(), 0555);
  ExcelFile x;
  // Removing a file needs write permission on its folder, so unlink fails with EACCES, which
  // ErrnoCode turns into 70. The old report therefore keeps its content.
  EXPECT_EQ(x.CreateFile(Path("ro/r.xls")), 70);
  EXPECT_EQ(FileBytes(Path("ro/r.xls")), "old");
  ::chmod(Path("ro").c_str(), 0755);
}

TEST_F(ExcelFileTest, SuitePathsMapThroughTheDriveTable) {
  fs::create_directory(Path("Cias"));
  ::setenv("OSTREVO_DRIVES", ("C=" + dir_.string()).c_str(), 1);
  ospath::ReloadMaps();
  ExcelFile x;
  // The path says cias while the folder on disk is Cias: the report must land in the existing
  // folder and not fail for the difference in case.
  ASSERT_EQ(x.CreateFile("C:\\cias\\Informe.xls"), 0);
  ASSERT_EQ(x.WriteValue(2, 0, 0, 0, 1, 1, W("Año")), 0);
  ASSERT_EQ(x.CloseFile(), 0);
  ::unsetenv("OSTREVO_DRIVES");
  ospath::ReloadMaps();
  EXPECT_EQ(ReadWithXlrd(Path("Cias/Informe.xls")),
            "biff 20\nsheet 1 1\nR1C1 text \"Año\" fmt=\"General\" font=0 align=0 locked=0 hidden=0\n");
}

// Values of every kind, converted as the user's locale writes numbers.
struct ConversionCase {
  // The ValueType given to WriteValue.
  int type;
  CellValue value;
  // The code expected from WriteValue; where it is not 0, no cell is written and the text beside
  // it is empty.
  int esResult;
  const char* es;  // what the reader sees under es_ES ("" no cell)
  int enResult;
  const char* en;  // and under en_US
};

// Each value is written once and judged by the column of the current locale. The separators change
// the number itself: "1,5" is 1.5 where the comma is the decimal sign and 15 where it groups
// thousands.
TEST_F(ExcelFileTest, ValuesConvertAsTheUserWritesNumbers) {
  // Type 0 adds rounding to the reading: "2,5" gives 2 in Spanish, as the half goes to the even
  // number, but 25 in English, while "3.5" gives 35 and 4. The number -2.5 rounds to -2 and is
  // stored as a NUMBER record.
  const std::vector<ConversionCase> cases = {
      {1, "1,5", 0, "number 1.5", 0, "number 15.0"},
      {1, "1.5", 0, "number 15.0", 0, "number 1.5"},
      {1, " -2,25 ", 0, "number -2.25", 0, "number -225.0"},
      {1, "+1.234,5", 0, "number 1234.5", 13, ""},
      {1, "1,234.5", 13, "", 0, "number 1234.5"},
      {1, "1E3", 0, "number 1000.0", 0, "number 1000.0"},
      {1, "", 13, "", 13, ""},
      {1, "-", 13, "", 13, ""},
      {1, "1,5,", 13, "", 13, ""},
      {1, "1e", 13, "", 13, ""},
      {0, "2,5", 0, "number 2.0", 0, "number 25.0"},
      {0, "3.5", 0, "number 35.0", 0, "number 4.0"},
      {0, -2.5, 0, "number -2.0", 0, "number -2.0"},
      {2, 2.5, 0, "text \"2,5\"", 0, "text \"2.5\""},
      {2, 1234567.125, 0, "text \"1234567,125\"", 0, "text \"1234567.125\""},
      {2, 0.1 + 0.2, 0, "text \"0,3\"", 0, "text \"0.3\""},
      {2, -0.0, 0, "text \"0\"", 0, "text \"0\""},
      {2, 1e20, 0, "text \"1E+20\"", 0, "text \"1E+20\""},
      {2, 100, 0, "text \"100\"", 0, "text \"100\""},
  };
  const bool es = Spanish();
  ExcelFile x;
  ASSERT_EQ(x.CreateFile(Path("c.xls")), 0);
  // The reader's row count ends at the last cell written, so the last case of the table must
  // succeed in both locales for this count to hold.
  std::string want = "biff 20\nsheet " + std::to_string(cases.size()) + " 1\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    const ConversionCase& c = cases[i];
    SCOPED_TRACE(i);
    // Case i has row i + 1 to itself, so a refused value leaves a gap that the reader shows as
    // empty and later rows do not shift.
    EXPECT_EQ(x.WriteValue(c.type, 0, 0, 0, static_cast<int32_t>(i + 1), 1, c.value),
              es ? c.esResult : c.enResult);
    std::string seen = es ? c.es : c.en;
    want += "R" + std::to_string(i + 1) + "C1 ";
    want += seen.empty() ? "empty\n" : seen + " fmt=\"General\" font=0 align=0 locked=0 hidden=0\n";
  }
  ASSERT_EQ(x.CloseFile(), 0);
  EXPECT_EQ(ReadWithXlrd(Path("c.xls")), want);
}

// A report-like sheet: headings in font 2, amounts with the thousands
// format, column widths, fonts and page breaks, read back cell by cell.
// A number text gives the double the C library reads from the same digits
// (the nearest one), short or long, however many decimals it has.
TEST(CellValueReading, NumbersAreTheNearestDoubleOfTheirDigits) {
  const std::string dec = AddsDateTime::Win_LocaleDecimalSeparator();
  // Among the edge cases, 9007199254740993 is 2^53 + 1, halfway between two doubles, and the last
  // text has more digits than a 64-bit integer holds.
  const char* const texts[] = {"0.1",
                               "0.3",
                               "-0",
                               "-0.0",
                               "5.",
                               ".5",
                               "123456789012345",
                               "1234567890123456",
                               "9007199254740993",
                               "0.000000000000001",
                               "0.0000000000000000000001",
                               "0.00000000000000000000001",
                               "99999999999999.9",
                               "3.14159265358979",
                               "2.718281828459045",
                               "-7.25",
                               "000000000000000000012.5",
                               "1e-5",
                               "12345678901234567890123"};
  for (const char* c : texts) {
    std::string text = c;
    // ReadNumber needs the user's separator, while from_chars takes only a point in any locale, so
    // the text is changed and c is not.
    if (const size_t at = text.find('.'); at != std::string::npos) text.replace(at, 1, dec);
    double want = 0, got = 0;
    ASSERT_EQ(std::from_chars(c, c + std::strlen(c), want).ec, std::errc()) << c;
    ASSERT_TRUE(cellvalue::ReadNumber(text, got)) << text;
    // The bits are compared because -0.0 == 0.0 would hide a lost sign.
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
        << text << " " << got << " " << want;
  }
}

// The quick reading of amounts gives what the user's reading of numbers
// gives, bit for bit, and refuses what it refuses: amounts of every length
// and number of decimals with both separators, and texts that are no plain
// amount (grouping, blanks, exponents, letters, past 2^53 ten-thousandths).
TEST(CellValueReading, AnAmountsNumberIsTheUsersReadingOfIt) {
  // Counted in ten-thousandths, 900719925474.0992 is exactly 2^53 and 900719925474.0993 is one
  // more, so the two lie on either side of where a double stops holding each whole number.
  std::vector<std::string> texts = {"",
                                    "0",
                                    "-0",
                                    "-0,0",
                                    "1.234,5",
                                    "1,234.5",
                                    " 12",
                                    "12 ",
                                    "1e3",
                                    "abc",
                                    "1.",
                                    ",5",
                                    "+3",
                                    "--1",
                                    "1,2,3",
                                    "0000012",
                                    "1.2.3",
                                    "12a",
                                    "-",
                                    ".",
                                    "-,",
                                    "99999999999999.9999",
                                    "900719925474.0993",
                                    "900719925474.0992",
                                    "-900719925474.0993",
                                    "12345678901234.5678",
                                    "123456789012345"};
  for (int digits = 1; digits <= 14; ++digits) {
    // Five decimals go one past the ten-thousandths of an amount.
    for (int decimals = 0; decimals <= 5; ++decimals) {
      std::string whole;
      // The digits follow from the two lengths, so a failing text comes back on each run. Three
      // digits with two decimals give 318 and 36, tried as 318.36 and 318,36, each with and
      // without a minus. The whole part has no zeros, hence no leading one.
      for (int d = 0; d < digits; ++d) whole += static_cast<char>('1' + (d * 7 + decimals) % 9);
      std::string fraction;
      for (int d = 0; d < decimals; ++d) fraction += static_cast<char>('0' + (d * 3 + digits) % 10);
      for (const char* sign : {"", "-"}) {
        texts.push_back(sign + whole);
        if (decimals == 0) continue;
        texts.push_back(sign + whole + "." + fraction);
        texts.push_back(sign + whole + "," + fraction);
      }
    }
  }
  for (const char decimal : {'.', ','}) {
    // The caller's separator is the user's, as a report reads it once.
    if (AddsDateTime::Win_LocaleDecimalSeparator() != std::string(1, decimal)) continue;
    for (const std::string& t : texts) {
      double want = 0, got = 0;
      const bool reads = cellvalue::ReadNumber(t, want);
      // Refusals have to agree as well: a text that ReadNumber rejects must not be accepted by the
      // quick reading.
      ASSERT_EQ(cellvalue::ReadAmountNumber(t, decimal, got), reads) << t;
      if (reads) {
        EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want)) << t << " " << got;
      }
    }
  }
}

// The attributes are chosen so that each part of the three bytes shows up separately in what the
// reader reports.
TEST_F(ExcelFileTest, ReportSheetReadsBackCellByCell) {
  ExcelFile x;
  std::string path = Path("informe.xls");
  ASSERT_EQ(x.CreateFile(path), 0);
  // Fonts are numbered in the order of these calls, from 0. A cell picks one through CellFontUsed,
  // where 64 means font 1 and 128 font 2.
  ASSERT_EQ(x.SetFont("Arial", 10, 0), 0);
  ASSERT_EQ(x.SetFont("Arial", 10, 1), 0);
  ASSERT_EQ(x.SetFont("Courier New", 12, 2 + 4 + 8), 0);
  ASSERT_EQ(x.SetColumnWidth(1, 2, 12), 0);
  // Column 3 is left out on purpose of both calls, and the expected text has no colwidth line for
  // it.
  ASSERT_EQ(x.SetColumnWidth(4, 4, 30), 0);
  const std::vector<std::string> headings = {W("Nro. Item"), W("Teléfono"), W("$ Movida"), W("Observación")};
  for (int c = 0; c < 4; ++c) ASSERT_EQ(x.WriteValue(2, 128, 3, 0, 1, c + 1, headings[c]), 0);
  ASSERT_EQ(x.WriteValue(0, 0, 3, 0, 2, 1, 2), 0);
  ASSERT_EQ(x.WriteValue(2, 0, 3, 0, 2, 2, "555-1234"), 0);
  ASSERT_EQ(x.WriteValue(1, 0, 3, 0, 2, 3, 1234.5, 4), 0);
  // The alignment byte is 1 + 8 + 128 = 137, of which the reader reports the alignment as 1.
  // HiddenLocked 64 reads back as locked, and 128 two cells further on as hidden.
  ASSERT_EQ(x.WriteValue(2, 0, 1 + 8 + 128, 64, 2, 4, W("Grúa €")), 0);
  ASSERT_EQ(x.WriteValue(0, 0, 3, 0, 3, 1, 3), 0);
  // Font and format share one byte: 64 + 9 = 73 is read back as font 1 with format 9, "0%".
  ASSERT_EQ(x.WriteValue(1, 64, 2, 128, 3, 3, 0.21, 9), 0);
  ASSERT_EQ(x.InsertHorizPageBreak(3), 0);
  ASSERT_EQ(x.CloseFile(), 0);
  // The raw units show here: widths 12 and 30 come back as 3072 and 7680 (times 256), heights 10
  // and 12 as 200 and 240 (times 20), and the break at row 3 as 2.
  EXPECT_EQ(ReadWithXlrd(path),
            "biff 20\n"
            "sheet 3 4\n"
            "R1C1 text \"Nro. Item\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
            "R1C2 text \"Teléfono\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
            "R1C3 text \"$ Movida\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
            "R1C4 text \"Observación\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
            "R2C1 number 2.0 fmt=\"General\" font=0 align=3 locked=0 hidden=0\n"
            "R2C2 text \"555-1234\" fmt=\"General\" font=0 align=3 locked=0 hidden=0\n"
            "R2C3 number 1234.5 fmt=\"#,##0.00\" font=0 align=3 locked=0 hidden=0\n"
            "R2C4 text \"Grúa €\" fmt=\"General\" font=0 align=1 locked=1 hidden=0\n"
            "R3C1 number 3.0 fmt=\"General\" font=0 align=3 locked=0 hidden=0\n"
            "R3C2 empty\n"
            "R3C3 number 0.21 fmt=\"0%\" font=1 align=2 locked=0 hidden=1\n"
            "R3C4 empty\n"
            "colwidth C1 3072\n"
            "colwidth C2 3072\n"
            "colwidth C4 7680\n"
            "font 0 \"Arial\" height=200 bold=0 italic=0 underlined=0 struck=0\n"
            "font 1 \"Arial\" height=200 bold=1 italic=0 underlined=0 struck=0\n"
            "font 2 \"Courier New\" height=240 bold=0 italic=1 underlined=1 struck=1\n"
            "pagebreak 2\n");
}

TEST_F(ExcelFileTest, EveryBuiltInFormatReachesTheReader) {
  ExcelFile x;
  ASSERT_EQ(x.CreateFile(Path("f.xls")), 0);
  const auto& formats = ExcelFile::DefaultFormats();
  // Format i goes to row i + 1, so a table written in the wrong order would show as a wrong format
  // in some row.
  for (int i = 0; i < static_cast<int>(formats.size()); ++i)
    ASSERT_EQ(x.WriteValue(2, 0, 0, 0, i + 1, 1, "x", i), 0);
  ASSERT_EQ(x.CloseFile(), 0);
  std::string got = ReadWithXlrd(Path("f.xls"));
  for (size_t i = 0; i < formats.size(); ++i) {
    std::string want = "R" + std::to_string(i + 1) + "C1 text \"x\" fmt=\"";
    // The reader's output puts a backslash before quotes and backslashes, so the expected text
    // does the same.
    for (char c : formats[i]) want += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    // The closing quote makes the match exact; without it "0" would also be found in "0.00".
    EXPECT_NE(got.find(want + "\""), std::string::npos) << formats[i] << "\n" << got;
  }
}

TEST_F(ExcelFileTest, LargestSheetTheReaderTakesReadsBack) {
  // The reader holds the format's own 16,384 rows and 256 columns; the
  // writer takes rows and columns up to 65,536 (see the record tests).
  ExcelFile x;
  ASSERT_EQ(x.CreateFile(Path("big.xls")), 0);
  // WriteText cuts the 300 characters to 255, the most its length byte can state, and returns 0.
  ASSERT_EQ(x.WriteValue(2, 0, 0, 0, 1, 1, std::string(300, 'x')), 0);
  ASSERT_EQ(x.WriteValue(1, 0, 0, 0, 16384, 256, 1.5), 0);
  ASSERT_EQ(x.CloseFile(), 0);
  std::string got = ReadWithXlrd(Path("big.xls"), true);
  // The inner find ends the first line and the outer one the second, so only the two header lines
  // are compared.
  EXPECT_EQ(got.substr(0, got.find('\n', got.find('\n') + 1) + 1), "biff 20\nsheet 16384 256\n");
  EXPECT_NE(got.find("\nR1C1 text \"" + std::string(255, 'x') + "\" "), std::string::npos);
  EXPECT_NE(got.find("\nR16384C256 number 1.5 "), std::string::npos);
  EXPECT_EQ(got.find("MISMATCH"), std::string::npos);
}

TEST_F(ExcelFileTest, AReportLeftUnclosedLeavesTheFolderAsItWas) {
  // The records already went to disk, beside the report: dropping the
  // writer before CloseFile removes them, and an old report stays.
  {
    ExcelFile old;
    ASSERT_EQ(old.CreateFile(Path("keep.xls")), 0);
    ASSERT_EQ(old.CloseFile(), 0);
  }
  const std::string keep = FileBytes(Path("keep.xls"));
  {
    ExcelFile x;
    ASSERT_EQ(x.CreateFile(Path("r.xls")), 0);
    // Each record takes 4 + 7 + 1 + 100 = 112 bytes, 560,000 in all, so the 64 KiB buffer is
    // flushed several times before the writer is dropped.
    for (int r = 1; r <= 5000; ++r) ASSERT_EQ(x.WriteValue(2, 0, 0, 0, r, 1, std::string(100, 'x')), 0);
    EXPECT_FALSE(fs::exists(Path("r.xls"))) << "the report appears only whole";
  }
  std::vector<std::string> names;
  // Lists the whole folder, so a temporary file left behind would appear whatever its name.
  for (const auto& e : fs::directory_iterator(Path(""))) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"keep.xls"});
  EXPECT_EQ(FileBytes(Path("keep.xls")), keep);
}

}  // namespace
