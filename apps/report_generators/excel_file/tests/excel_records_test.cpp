// The bytes of each record that ExcelFile writes, against hand-made
// expectations, and what the writer refuses without writing anything.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "apps/report_generators/excel_file/excel_file.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "test_support/temp_dir.h"
#include "test_support/xls_reader.h"

namespace {

// Puts a space between bytes but none at the end, so n bytes become 3n - 1 characters and byte k
// starts at character 3k; the password test cuts its substrings by that. The loop variable is
// unsigned because a byte such as 0xE9 in a signed char would give a negative index into digits.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A failed read is recorded as a test failure but does not stop the test, so the caller still gets
// whatever bytes holds.
std::string Fixture(const std::string& name) {
  std::string bytes;
  EXPECT_EQ(osfile::ReadAll(std::string(OSTREVO_FIXTURES) + "/" + name, bytes), osfile::ReadStatus::Ok);
  return bytes;
}

// The read status is dropped here; a file that could not be read shows up only when its bytes are
// compared.
std::string FileBytes(const std::string& path) {
  std::string bytes;
  osfile::ReadAll(path, bytes);
  return bytes;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The length is given explicitly because the record contains zero bytes, and a plain C string
// would end at the first of them.
const std::string kEof = std::string("\x0A\x00\x00\x00", 4);

class ExcelRecordsTest : public TempDirTest {
 protected:
  // Runs the operations on a fresh file and returns the bytes they added
  // between the file's opening records and EOF.
  std::string Between(const std::function<void(ExcelFile&)>& ops) {
    ExcelFile x;
    std::string path = Path("r.xls");
    EXPECT_EQ(x.CreateFile(path), 0);
    // The operations run while the file is open, but the bytes are read after CloseFile, so
    // records held back until closing, such as the page breaks, are in the result too.
    ops(x);
    EXPECT_EQ(x.CloseFile(), 0);
    std::string bytes = FileBytes(path);
    // The opening records are the empty-sheet fixture without its EOF, so a change to what
    // CreateFile writes needs a new fixture, or each test that uses Between fails.
    std::string head = Fixture("empty_sheet.xls");
    head.resize(head.size() - kEof.size());
    // The size test comes first so that the subtraction in the second compare cannot wrap below
    // zero on a short file.
    if (bytes.size() < head.size() + kEof.size() || bytes.compare(0, head.size(), head) != 0 ||
        bytes.compare(bytes.size() - kEof.size(), kEof.size(), kEof) != 0) {
      ADD_FAILURE() << "file does not start with BOF and the formats or end with EOF: " << Hex(bytes);
      // An empty result would equal the expectation of the cases that write nothing; the failure
      // added above is what keeps such a case from passing.
      return {};
    }
    return bytes.substr(head.size(), bytes.size() - head.size() - kEof.size());
  }
};

TEST_F(ExcelRecordsTest, NewFileIsBofFormatsEofAndAStandardReaderOpensIt) {
  ExcelFile x;
  std::string path = Path("empty.xls");
  EXPECT_EQ(x.CreateFile(path), 0);
  EXPECT_EQ(x.CloseFile(), 0);
  EXPECT_EQ(Hex(FileBytes(path)), Hex(Fixture("empty_sheet.xls")));
  // Spelled out apart from the fixture, so that a wrongly regenerated fixture cannot hide a change
  // in the first record.
  EXPECT_EQ(Hex(FileBytes(path).substr(0, 8)), "09 00 04 00 02 00 10 00");
  EXPECT_EQ(ReadWithXlrd(path), "biff 21\nsheet 0 0\n");
}

TEST_F(ExcelRecordsTest, FormatTableIndexesAreTheFormatNumbers) {
  const auto& f = ExcelFile::DefaultFormats();
  ASSERT_EQ(f.size(), 24u);
  EXPECT_EQ(f[0], "General");
  EXPECT_EQ(f[4], "#,##0.00");
  EXPECT_EQ(f[8], "#,##0.00\\ \"$\";[Red]\\-#,##0.00\\ \"$\"");
  EXPECT_EQ(f[23], "@");
}

struct RecordCase {
  const char* name;
  // The calls sit in a braced list, which C++ evaluates from left to right, so the records in hex
  // stand in the order of the calls.
  std::function<std::vector<int>(ExcelFile&)> ops;  // the results of the calls
  std::vector<int> results;
  std::string hex;  // what the calls wrote
};

TEST_F(ExcelRecordsTest, RecordBytesAndRefusals) {
  // Cut to 255 characters, the text gives a record length of 8 + 255 = 263, or 07 01 low byte
  // first, and a length byte of FF. The first case holds this string by reference, so it must
  // outlive the table.
  const std::string a300(300, 'a');
  const std::vector<RecordCase> cases = {
      {"label of 300 characters is cut to 255",
       [&](ExcelFile& x) { return std::vector<int>{x.WriteValue(2, 0, 0, 0, 1, 1, a300)}; },
       {0},
       "04 00 07 01 00 00 00 00 00 00 00 FF" + Repeat(" 61", 255)},
      {"empty label",
       [](ExcelFile& x) { return std::vector<int>{x.WriteValue(2, 0, 0, 0, 1, 1, "")}; },
       {0},
       "04 00 08 00 00 00 00 00 00 00 00 00"},
      {"label keeps the code page's bytes",
       [](ExcelFile& x) { return std::vector<int>{x.WriteValue(2, 0, 3, 0, 2, 3, W("Teléfono €"))}; },
       {0},
       "04 00 12 00 01 00 02 00 00 00 03 0A 54 65 6C E9 66 6F 6E 6F 20 80"},
      {"rows 1, 32768 and 65536",
       [](ExcelFile& x) {
         // Rows and columns count from 1 in the calls and from 0 in the file: row 32768 is stored
         // as 32767 (FF 7F), and 65536 as 65535 (FF FF), the most that two bytes hold.
         return std::vector<int>{x.WriteValue(0, 0, 0, 0, 1, 1, 7), x.WriteValue(0, 0, 0, 0, 32768, 2, 7),
                                 x.WriteValue(0, 0, 0, 0, 65536, 65536, 7)};
       },
       {0, 0, 0},
       "02 00 09 00 00 00 00 00 00 00 00 07 00 "
       "02 00 09 00 FF 7F 01 00 00 00 00 07 00 "
       "02 00 09 00 FF FF FF FF 00 00 00 07 00"},
      {"rows and columns outside 1 to 65536 write nothing",
       [](ExcelFile& x) {
         // Both ends of both axes are tried, across the integer, text and number types; each
         // refusal returns 6.
         return std::vector<int>{x.WriteValue(0, 0, 0, 0, 0, 1, 7), x.WriteValue(2, 0, 0, 0, 65537, 1, "x"),
                                 x.WriteValue(1, 0, 0, 0, 1, 0, 1.5),
                                 x.WriteValue(1, 0, 0, 0, 1, 65537, 1.5)};
       },
       {6, 6, 6, 6},
       ""},
      {"integers round halves to even",
       [](ExcelFile& x) {
         // 2.5 goes down to 2 and 3.5 up to 4, which rounding halves upwards would not give. 32767
         // is the largest value accepted as an integer.
         return std::vector<int>{x.WriteValue(0, 0, 0, 0, 1, 1, 2.5), x.WriteValue(0, 0, 0, 0, 1, 2, 3.5),
                                 x.WriteValue(0, 0, 0, 0, 1, 3, 32767)};
       },
       {0, 0, 0},
       "02 00 09 00 00 00 00 00 00 00 00 02 00 "
       "02 00 09 00 00 00 01 00 00 00 00 04 00 "
       "02 00 09 00 00 00 02 00 00 00 00 FF 7F"},
      {"integers outside the 16-bit range write nothing",
       [](ExcelFile& x) {
         // The range is tested after rounding: 32767.5 goes to the even 32768 and is refused. The
         // upper limit is that of a signed 16-bit integer, although the record itself is unsigned.
         return std::vector<int>{x.WriteValue(0, 0, 0, 0, 1, 1, 40000),
                                 x.WriteValue(0, 0, 0, 0, 1, 1, 32767.5),
                                 x.WriteValue(0, 0, 0, 0, 1, 1, -32769)};
       },
       {6, 6, 6},
       ""},
      {"a negative integer goes as a number, as the integer record is unsigned",
       [](ExcelFile& x) { return std::vector<int>{x.WriteValue(0, 0, 0, 0, 1, 1, -1)}; },
       {0},
       "03 00 0F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 F0 BF"},
      {"number",
       [](ExcelFile& x) { return std::vector<int>{x.WriteValue(1, 0, 3, 0, 3, 2, 0.5)}; },
       {0},
       "03 00 0F 00 02 00 01 00 00 00 03 00 00 00 00 00 00 E0 3F"},
      {"text that is not a number, null, and other value types write nothing",
       [](ExcelFile& x) {
         // Three outcomes that a caller must tell apart: 13 for text that does not read wholly as
         // a number, the empty text included, 94 for Null, and 0 for an unknown value type. A
         // result of 0 therefore does not prove that a record was written.
         return std::vector<int>{x.WriteValue(1, 0, 0, 0, 1, 1, "abc"),
                                 x.WriteValue(0, 0, 0, 0, 1, 1, "12x"),
                                 x.WriteValue(1, 0, 0, 0, 1, 1, ""),
                                 x.WriteValue(2, 0, 0, 0, 1, 1, CellValue::Null()),
                                 x.WriteValue(1, 0, 0, 0, 1, 1, CellValue::Null()),
                                 x.WriteValue(5, 0, 0, 0, 1, 1, 3),
                                 x.WriteValue(-1, 0, 0, 0, 1, 1, 3)};
       },
       {13, 13, 13, 94, 94, 0, 0},
       ""},
      {"nothing at all is 0 or an empty text",
       [](ExcelFile& x) {
         // A default CellValue is not the same as CellValue::Null(), which is refused with 94, nor
         // as an empty text, which is refused with 13 when a number is wanted.
         return std::vector<int>{x.WriteValue(0, 0, 0, 0, 1, 1, CellValue()),
                                 x.WriteValue(2, 0, 0, 0, 1, 2, CellValue())};
       },
       {0, 0},
       "02 00 09 00 00 00 00 00 00 00 00 00 00 "
       "04 00 08 00 00 00 01 00 00 00 00 00"},
      {"attribute bytes: format plus font, alignment, protection",
       [](ExcelFile& x) {
         // The file's order differs from the argument order: protection comes first, then font
         // plus format, then alignment. Font 128 with format 4 gives 84; font 64 with alignment 10
         // and protection 192 gives C0 40 0A.
         return std::vector<int>{x.WriteValue(1, 128, 3, 0, 1, 1, 1, 4),
                                 x.WriteValue(2, 64, 8 + 2, 64 + 128, 1, 2, "")};
       },
       {0, 0},
       "03 00 0F 00 00 00 00 00 00 84 03 00 00 00 00 00 00 F0 3F "
       "04 00 08 00 00 00 01 00 C0 40 0A 00"},
      {"a number or a text written directly is the record WriteValue writes, refused where it is",
       [](ExcelFile& x) {
         // The first two calls repeat the previous case without the type argument and expect the
         // same bytes. The refusals cover column 0, protection 256, alignment 256, row 65537, and
         // font 200 plus format 100, whose sum of 300 does not fit one byte.
         return std::vector<int>{
             x.WriteNumber(128, 3, 0, 1, 1, 1, 4),     x.WriteText(64, 8 + 2, 64 + 128, 1, 2, ""),
             x.WriteNumber(0, 0, 0, 1, 0, 1.5),        x.WriteNumber(0, 0, 256, 1, 1, 1.5),
             x.WriteNumber(200, 0, 0, 1, 1, 1.5, 100), x.WriteText(0, 256, 0, 1, 1, "x"),
             x.WriteText(0, 0, 0, 65537, 1, "x")};
       },
       {0, 0, 6, 6, 6, 6, 6},
       "03 00 0F 00 00 00 00 00 00 84 03 00 00 00 00 00 00 F0 3F "
       "04 00 08 00 00 00 01 00 C0 40 0A 00"},
      {"attribute bytes outside one byte write nothing",
       [](ExcelFile& x) {
         // Font 192 and format 64 each fit a byte, but they share one and add up to 256, so it is
         // the sum that is refused.
         return std::vector<int>{x.WriteValue(2, 192, 0, 0, 1, 1, "", 64),
                                 x.WriteValue(2, 0, 256, 0, 1, 1, ""), x.WriteValue(2, 0, 0, 256, 1, 1, ""),
                                 x.WriteValue(2, 0, -1, 0, 1, 1, "")};
       },
       {6, 6, 6, 6},
       ""},
      {"page breaks are written sorted before EOF",
       [](ExcelFile& x) {
         // Rows 10, 3 and 7 come out as 2, 6 and 9, sorted and counted from 0, after a count of 3.
         // The length is 2 + 3 * 2 = 8. The two refused rows leave no trace in the list.
         return std::vector<int>{x.InsertHorizPageBreak(10), x.InsertHorizPageBreak(3),
                                 x.InsertHorizPageBreak(7), x.InsertHorizPageBreak(0),
                                 x.InsertHorizPageBreak(65537)};
       },
       {0, 0, 0, 6, 6},
       "1B 00 08 00 03 00 02 00 06 00 09 00"},
      {"column widths",
       [](ExcelFile& x) {
         // Columns take one byte each here, so 256 is the last one allowed, unlike in cells. The
         // width is stored times 256: 20 becomes 0x1400, written 00 14. 127 gives 0x7F00, while
         // 128 would pass the signed 16-bit range.
         return std::vector<int>{x.SetColumnWidth(1, 3, 20),   x.SetColumnWidth(256, 256, 127),
                                 x.SetColumnWidth(1, 1, 128),  x.SetColumnWidth(0, 1, 10),
                                 x.SetColumnWidth(1, 257, 10), x.SetColumnWidth(1, 1, -1)};
       },
       {0, 0, 6, 6, 6, 6},
       "24 00 04 00 00 02 00 14 "
       "24 00 04 00 FF FF 00 7F"},
      {"fonts",
       [](ExcelFile& x) {
         // The height is stored times 20: 10 becomes 200 (C8 00) and 1638 becomes 32760 (F8 7F),
         // while 1639 would give 32780, above 32767. A name of 256 characters would not fit its
         // length byte.
         return std::vector<int>{x.SetFont("Arial", 10, 1 + 2), x.SetFont("X", 1638, 0),
                                 x.SetFont("X", 1639, 0), x.SetFont(std::string(256, 'f'), 10, 0),
                                 x.SetFont("X", 10, 256)};
       },
       {0, 0, 6, 6, 6},
       "31 00 0A 00 C8 00 03 00 05 41 72 69 61 6C "
       "31 00 06 00 F8 7F 00 00 01 58"},
      {"header and footer up to 255 characters",
       [](ExcelFile& x) {
         // An empty footer still writes a record, holding just a length byte of 0. Unlike a cell's
         // text, a header or footer that is too long is refused, not cut.
         return std::vector<int>{x.SetHeader("&P"), x.SetFooter(""), x.SetHeader(std::string(256, 'h')),
                                 x.SetFooter(std::string(256, 'f'))};
       },
       {0, 0, 6, 6},
       "14 00 03 00 02 26 50 15 00 01 00 00"},
      {"margins, grid lines and protection",
       [](ExcelFile& x) {
         // These two calls add nothing to the results, but their records must come first in hex,
         // so they stand before the list.
         x.PrintGridLines(true);
         x.ProtectSpreadsheet(false);
         // The margin's number is itself the record's opcode, as 26 00 and 29 00 show, so 65536 is
         // refused because it does not fit two bytes.
         return std::vector<int>{x.SetMargin(ExcelFile::kLeftMargin, 0.5), x.SetMargin(0x29, 1.0),
                                 x.SetMargin(65536, 1.0)};
       },
       {0, 0, 6},
       "2B 00 02 00 01 00 12 00 02 00 00 00 "
       "26 00 08 00 00 00 00 00 00 00 E0 3F "
       "29 00 08 00 00 00 00 00 00 00 F0 3F"},
      {"passwords of 1 to 15 characters only",
       [](ExcelFile& x) {
         return std::vector<int>{x.SetFilePassword(""), x.SetFilePassword(std::string(16, 'p'))};
       },
       {6, 6},
       ""},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> results;
    // Each case gets a file of its own from Between. The lambda fills results during this call, so
    // they can be compared only afterwards.
    std::string hex = Hex(Between([&](ExcelFile& x) { results = c.ops(x); }));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(hex, c.hex);
  }
}

TEST_F(ExcelRecordsTest, FilePasswordCarriesTheStandardVerifier) {
  std::string bytes = Hex(Between([](ExcelFile& x) { EXPECT_EQ(x.SetFilePassword("secret"), 0); }));
  // Opcode, length, key, then the verifier 0xDAA7 of "secret".
  ASSERT_EQ(bytes.size(), 8u * 3 - 1);
  // The size check above must be fatal, since substr(18) would throw on a shorter string.
  // Characters 12 to 17 are the key, which is not compared here; the verifier follows, low byte
  // first.
  EXPECT_EQ(bytes.substr(0, 12), "2F 00 04 00 ");
  EXPECT_EQ(bytes.substr(18), "A7 DA");
  EXPECT_EQ(ExcelFile::PasswordVerifier("secret"), 0xDAA7);
  // A standard reader sees the file as protected by a password.
  ExcelFile x;
  // Written without Between because the reader needs the finished file under a known path.
  ASSERT_EQ(x.CreateFile(Path("p.xls")), 0);
  x.SetFilePassword("clave");
  ASSERT_EQ(x.CloseFile(), 0);
  EXPECT_EQ(ReadWithXlrd(Path("p.xls")), "error Workbook is encrypted\n");
}

TEST_F(ExcelRecordsTest, PasswordKeyTakesTheTableFromItsEnd) {
  // The last character's seven bits, from bit 6 down, pick the table's
  // last seven entries from the end backwards.
  EXPECT_EQ(ExcelFile::PasswordKey(std::string(1, '\x40')), 0xE1F0 ^ 0x48C4);
  // Each of these characters has a single bit set, so just one table entry is XORed onto 0xE1F0,
  // the value common to both one-character passwords.
  EXPECT_EQ(ExcelFile::PasswordKey(std::string(1, '\x01')), 0xE1F0 ^ 0x1021);
  // The same letters swapped must give another key, so a character's position counts, not only its
  // bits.
  EXPECT_NE(ExcelFile::PasswordKey("ab"), ExcelFile::PasswordKey("ba"));
}

TEST(ExcelFileMki, LowByteFirst) {
  EXPECT_EQ(Hex(ExcelFile::MKI(0x1234)), "34 12");
  // Negative values come out in two's complement.
  EXPECT_EQ(Hex(ExcelFile::MKI(-1)), "FF FF");
  EXPECT_EQ(Hex(ExcelFile::MKI(0)), "00 00");
}

TEST_F(ExcelRecordsTest, ManyRecordsComeOutWholeAndInCallOrder) {
  // Far more than the writer hands the file at a time, with records of
  // every length so that some straddle each hand-over.
  std::string want;
  // Appends to want, so it has to be called in the order in which the fields stand in the record.
  auto le16 = [&](unsigned v) {
    want += static_cast<char>(v & 0xFF);
    want += static_cast<char>(v >> 8);
  };
  const std::string got = Between([&](ExcelFile& x) {
    // Text lengths run from 0 to 255 again and again, never reaching the cut. With 12 bytes plus
    // the text for a label and 13 for an integer, the loop makes 450,876 bytes.
    for (int i = 0; i < 3000; ++i) {
      const int row = i + 1, col = i % 7 + 1;
      const std::string text(static_cast<size_t>(i % 256), static_cast<char>('A' + i % 26));
      // A failed ASSERT leaves only this lambda; the test goes on to the size check below.
      ASSERT_EQ(x.WriteValue(2, 64, 1, 0, row, col, text), 0);
      le16(0x0004), le16(static_cast<unsigned>(8 + text.size())), le16(row - 1), le16(col - 1);
      // The explicit length of 3 keeps the leading zero byte. The bytes are protection 0, font 64
      // and alignment 1.
      want += std::string("\x00\x40\x01", 3);
      want += static_cast<char>(text.size());
      want += text;
      ASSERT_EQ(x.WriteValue(0, 0, 3, 64, row, col, i % 1000), 0);
      le16(0x0002), le16(9), le16(row - 1), le16(col - 1);
      want += std::string("\x40\x00\x03", 3);
      le16(static_cast<unsigned>(i % 1000));
    }
  });
  ASSERT_EQ(got.size(), want.size());
  // Compared as a plain condition so that a mismatch does not print both strings in full.
  EXPECT_TRUE(got == want) << "the records differ from what was written";
}

}  // namespace
