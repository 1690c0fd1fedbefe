/*
 * Checks the block texts produced for the Velquist printer and for SMS, with the escaping and
 * cutting rules behind them, and the message history files. A test hands a text to a TestAdds
 * object, takes the blocks from Velquist_Bloques or from the return value and compares them with
 * literal blocks or with what ParseBlock and Decode recover. Message identifiers carry over
 * between calls through stored settings, so VelquistTest changes folder before each test and
 * SmsTest inherits that.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "comms/adds_comms.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/shell/shell_fs.h"
#include "test_support/temp_dir.h"

namespace {

// One utility object with its core and communication parts, as Adds is.
struct TestAdds : AddsCore, AddsComms {};

using Blocks = std::vector<std::string>;

// --- Velquist --------------------------------------------------------------------

// A block as the printer checks it: "&[", printer id, message id, block
// number, checksum (sum of every other character modulo 256), data.
struct Parsed {
  std::string number, data;
  bool checksumOk = false;
};
// The length of the printer id sets the later offsets: for "01" the message id is at 4, the block
// number at 5, the checksum at 7 and the data at 9. A wrong prefix or a block too short for these
// fields gives an empty Parsed with checksumOk false.
Parsed ParseBlock(const std::string& block, const std::string& printer) {
  Parsed p;
  size_t head = 2 + printer.size() + 1;
  if (block.rfind("&[" + printer, 0) != 0 || block.size() < head + 4) return p;
  p.number = block.substr(head, 2);
  unsigned sum = 0;
  // Only the two checksum digits are left out; the closing "&]" counts. In "&[01B002BHOLA&]" the
  // other characters add up to 811, and 811 % 256 is 43, written 2B. The cast keeps bytes from
  // 0x80 up positive where char is signed.
  for (size_t i = 0; i < block.size(); ++i)
    if (i < head + 2 || i >= head + 4) sum += static_cast<unsigned char>(block[i]);
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", sum % 256);
  p.checksumOk = block.substr(head + 2, 2) == hex;
  p.data = block.substr(head + 4);
  return p;
}

// Decodes a block's data; false when an escape is cut short.
bool Decode(const std::string& data, std::string& out) {
  // Output is appended and not cleared, so a caller can join several blocks in one string; on
  // false it keeps what came before the bad escape.
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '&') {
      out += data[i];
      continue;
    }
    if (i + 1 < data.size() && data[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (i + 2 < data.size() && std::isxdigit(static_cast<unsigned char>(data[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(data[i + 2]))) {
      out += static_cast<char>(std::stoi(data.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

class VelquistTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Chdir();  // the named settings live in the current folder's registro.cfg
  }
  TestAdds adds;
};

TEST_F(VelquistTest, WorkedExample) {
  std::string text = "HOLA";
  // With no identifier stored yet, the first message takes B.
  adds.Velquist_GenerarBloques(text, "01");
  EXPECT_EQ(adds.Velquist_Bloques, Blocks{"&[01B002BHOLA&]"});
  EXPECT_EQ(text, "HOLA");
  // The identifier is on disk for the next program run.
  TestAdds later;
  EXPECT_EQ(later.Var_VariableGet("Velquist - Ultimo ID Mensaje"), "B");
}

// After F the identifiers return to A, not to 0, so seven calls give B to F, then A and B. A
// stored digit counts up until 9 leads into A, and a stored lower-case letter stays lower case.
TEST_F(VelquistTest, IdentifiersRunOnFromTheStoredOne) {
  std::string ids;
  for (int i = 0; i < 7; ++i) {
    std::string text;  // an empty text still takes an identifier
    adds.Velquist_GenerarBloques(text, "9");
    EXPECT_TRUE(adds.Velquist_Bloques.empty());
    ids += adds.Var_VariableGet("Velquist - Ultimo ID Mensaje");
  }
  EXPECT_EQ(ids, "BCDEFAB");
  struct Case {
    const char* stored;
    const char* next;
  } cases[] = {{"F", "A"}, {"9", "A"}, {"5", "6"}, {"0", "1"}, {"a", "b"}};
  for (const Case& c : cases) {
    adds.Var_VariableSet("Velquist - Ultimo ID Mensaje", c.stored);
    std::string text = "x";
    adds.Velquist_GenerarBloques(text, "01");
    EXPECT_EQ(adds.Var_VariableGet("Velquist - Ultimo ID Mensaje"), c.next) << c.stored;
    ASSERT_EQ(adds.Velquist_Bloques.size(), 1u);
    EXPECT_EQ(adds.Velquist_Bloques[0].substr(4, 1 + 2), std::string(c.next) + "00");
  }
}

// The caller's text is itself rewritten to the escaped form that the block carries. Of the bytes
// tried here 0x1F, 0x80 and 0xFF become "&" and two hex digits, while 0x7F stays; ñ gives F1, its
// Windows-1252 code.
TEST_F(VelquistTest, EscapesToPrintableText) {
  struct Case {
    std::string text, escaped;
  } cases[] = {
      {"A&B\r", "A&&B&0D"},
      {W("Señal"), "Se&F1al"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},  // NUL stays as it is
      {"\x1F\x7F\x80\xFF", "&1F\x7F&80&FF"},
      {"&&", "&&&&"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    adds.Velquist_GenerarBloques(text, "01");
    EXPECT_EQ(text, c.escaped);
    ASSERT_EQ(adds.Velquist_Bloques.size(), 1u);
    Parsed p = ParseBlock(adds.Velquist_Bloques[0], "01");
    EXPECT_TRUE(p.checksumOk);
    EXPECT_EQ(p.data, c.escaped + "&]");
  }
}

// A block takes 128 characters of escaped data, and "&]" comes on top in the last one. So 127
// characters close within one block, while 128 fill it and leave "&]" alone in a second. An escape
// that would cross the limit moves whole to the next block and spaces fill the gap: two of them
// when "&01" follows 126 characters.
TEST_F(VelquistTest, BlocksAreCutBetweenEscapes) {
  const std::string x126(126, 'x'), x125(125, 'x');
  struct Case {
    const char* name;
    std::string text;  // already printable: escapes as it stands except for "&"
    Blocks data;       // data of each block
  } cases[] = {
      {"short", std::string(127, 'a'), {std::string(127, 'a') + "&]"}},
      {"exactly one block", std::string(128, 'a'), {std::string(128, 'a'), "&]"}},
      {"escape from the 127th", x126 + "\x01" + "yz", {x126 + "  ", "&01yz&]"}},
      {"escape from the 128th", x126 + "y" + "\x02", {x126 + "y ", "&02&]"}},
      {"&& on the 127th and 128th", x126 + "&", {x126 + "&&", "&]"}},
      // "&&" on the 126th and 127th: a cut after the 126th would split it.
      {"&& on the 126th and 127th", x125 + "&" + "yz", {x125 + "&&y", "z&]"}},
      {"&& then an escape from the 128th", x125 + "&" + "\x03", {x125 + "&& ", "&03&]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    adds.Velquist_GenerarBloques(text, "01");
    Blocks data;
    for (size_t i = 0; i < adds.Velquist_Bloques.size(); ++i) {
      Parsed p = ParseBlock(adds.Velquist_Bloques[i], "01");
      EXPECT_TRUE(p.checksumOk);
      char num[4];
      std::snprintf(num, sizeof num, "%02X", static_cast<unsigned>(i));
      EXPECT_EQ(p.number, num);
      data.push_back(p.data);
    }
    EXPECT_EQ(data, c.data);
  }
}

TEST_F(VelquistTest, EveryBlockDecodesOnItsOwnAndTheyJoinToTheMessage) {
  for (size_t len : {1u, 60u, 127u, 128u, 129u, 300u, 1000u}) {
    std::string message;
    // The factor 7 steps backwards through the four characters and len shifts the start, so plain
    // characters and escapes of two and three characters are mixed throughout.
    for (size_t i = 0; i < len; ++i) message += "a&\xF1\r"[(i * 7 + len) % 4];
    std::string text = message;
    adds.Velquist_GenerarBloques(text, "P7");
    std::string joined;
    for (size_t i = 0; i < adds.Velquist_Bloques.size(); ++i) {
      Parsed p = ParseBlock(adds.Velquist_Bloques[i], "P7");
      EXPECT_TRUE(p.checksumOk);
      bool last = i + 1 == adds.Velquist_Bloques.size();
      std::string data = p.data;
      if (last) {
        ASSERT_GE(data.size(), 2u);
        EXPECT_EQ(data.substr(data.size() - 2), "&]");
        data.resize(data.size() - 2);
        // With 128 characters here, "&]" would have gone into a further block.
        EXPECT_LE(data.size(), 127u);
      } else {
        EXPECT_EQ(data.size(), 128u);
        while (!data.empty() && data.back() == ' ') data.pop_back();  // the message holds no spaces
      }
      // Decoding block by block catches an escape split between two blocks, which the joined data
      // would hide.
      EXPECT_TRUE(Decode(data, joined)) << "block " << i << " of " << len;
    }
    EXPECT_EQ(joined, message) << len;
  }
}

// --- SMS blocks ---------------------------------------------------------------------

class SmsTest : public VelquistTest {};

// The length counts message characters only, not the header: ten characters at 4 give three
// blocks, the last with two, with or without headers. A length of 2.5 cuts at 2.
TEST_F(SmsTest, CutsIntoBlocksWithOrWithoutHeaders) {
  struct Case {
    std::string message;
    double length;
    bool headers;
    Blocks blocks;
  } cases[] = {
      {"HOLA MUNDO", 4, true, {"#C#13#HOLA#", "#C#23# MUN#", "#C#33#DO#"}},
      {"HOLA MUNDO", 4, false, {"HOLA", " MUN", "DO"}},
      {"ABCDEFGH", 4, false, {"ABCD", "EFGH"}},  // exactly twice: no empty third
      {"ABC", 10, true, {"#C#11#ABC#"}},
      {"", 4, true, {}},
      {"ABCDEFG", 2.5, false, {"AB", "CD", "EF", "G"}},  // cut at the nearest whole length
      // The text's own "MxBloques#" is the message's and stays as it is.
      {"aMxBloques#b", 20, true, {"#C#11#aMxBloques#b#"}},
      {"MxBloques#", 5, false, {"MxBlo", "ques#"}},
  };
  for (const Case& c : cases) {
    std::string id = "C";
    EXPECT_EQ(adds.Mensajes_GenerarBloques(c.message, c.length, id, c.headers), c.blocks) << c.message;
    EXPECT_EQ(id, "C");
  }
  EXPECT_EQ(adds.Var_VariableGet("Last msg ID", "Rinvosa"), "");  // a given identifier takes no letter
}

// Nothing separates or pads the two numbers: block 1 of 12 writes "112" and block 11 of 12 writes
// "1112".
TEST_F(SmsTest, NumberAndCountRunTogether) {
  std::string id = "C";
  Blocks blocks = adds.Mensajes_GenerarBloques(std::string(12, 'z'), 1, id, true);
  ASSERT_EQ(blocks.size(), 12u);
  EXPECT_EQ(blocks[0], "#C#112#z#");
  EXPECT_EQ(blocks[10], "#C#1112#z#");
  EXPECT_EQ(blocks[11], "#C#1212#z#");
}

// An empty identifier asks for a new one. The setting holds the last letter's character code as
// decimal text: "89" is Y, so the call gives Z and stores "90", after which A follows. Empty,
// non-numeric or too small values start at A.
TEST_F(SmsTest, NewIdentifiersComeFromTheStoredLetterCode) {
  struct Case {
    const char* stored;
    const char* id;
    const char* storedAfter;
  } cases[] = {{"", "A", "65"},   {"90", "A", "65"}, {"89", "Z", "90"},
               {"65", "B", "66"}, {"12", "A", "65"}, {"x", "A", "65"}};
  for (const Case& c : cases) {
    adds.Var_VariableSet("Last msg ID", c.stored, "Rinvosa");
    std::string id;
    adds.Mensajes_GenerarBloques("hola", 2, id, true);
    EXPECT_EQ(id, c.id) << c.stored;
    EXPECT_EQ(adds.Var_VariableGet("Last msg ID", "Rinvosa"), c.storedAfter);
  }
  // The letter is on disk under the family's global section.
  std::string cfg;
  ASSERT_EQ(osfile::ReadAll(Path("registro.cfg"), cfg), osfile::ReadStatus::Ok);
  EXPECT_NE(cfg.find("[Rinvosa - Global]"), std::string::npos) << cfg;
}

// 0.4 counts as zero after rounding. No identifier is used up: id stays empty and the stored
// letter unset.
TEST_F(SmsTest, ABlockLengthBelowOneGivesNothing) {
  for (double bad : {0.0, -3.0, 0.4}) {
    std::string id;
    EXPECT_TRUE(adds.Mensajes_GenerarBloques("hola", bad, id, true).empty());
    EXPECT_EQ(id, "");
  }
  EXPECT_EQ(adds.Var_VariableGet("Last msg ID", "Rinvosa"), "");
}

// --- Message history ------------------------------------------------------------------

TEST_F(SmsTest, HistoryAppendsOneRecordPerMessage) {
  const std::string folder = ospath::SuiteForm(Path("hist/a/b")) + "\\";
  adds.Mensajes_GuardaHistorico("007", "Primer mensaje", folder);
  adds.Mensajes_GuardaHistorico("007", W("Grúa; ñandú"), folder);
  adds.Mensajes_GuardaHistorico("008", "otro", folder);
  std::string bytes;
  ASSERT_EQ(osfile::ReadAll(Path("hist/a/b/007.dbs"), bytes), osfile::ReadStatus::Ok);
  FileDBTable table = AddsFileDB::FileDB_Parse(bytes);
  // Both calls for 007 add a row to the same file. Column 0 holds the date and column 1 the
  // message, whose semicolon and accented letters must come back unchanged.
  ASSERT_EQ(table.Rows(), 2u);
  EXPECT_EQ(table.Text(0, 1), "Primer mensaje");
  EXPECT_EQ(table.Text(1, 1), W("Grúa; ñandú"));
  DateTime when;
  EXPECT_TRUE(AddsDateTime::Var_IsDate(table.Text(0, 0), &when)) << table.Text(0, 0);
  std::tm tm{};
  std::time_t now = std::time(nullptr);
  ::localtime_r(&now, &tm);
  EXPECT_EQ(when.Split().year, tm.tm_year + 1900);
  EXPECT_EQ(when.Split().day, tm.tm_mday);
  EXPECT_TRUE(osfile::Exists(Path("hist/a/b/008.dbs")));
}

TEST_F(SmsTest, HistoryDefaultsToTheDaysFolderBesideTheProgram) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char rel[32];
  std::strftime(rel, sizeof rel, "DB/%Y-%m/%d", &tm);
  // Without a folder argument the history is written beside the test program, outside the
  // temporary folder, so the test has to clean up itself.
  const std::filesystem::path folder = std::filesystem::path(ospath::ProgramFile()).parent_path() / rel;
  // The first level that this test creates is removed again at its end.
  std::filesystem::path created;
  // The levels run from the outermost inwards and the first missing one is kept. If DB exists but
  // its month folder does not, created is the month folder and DB survives the clean-up; if all
  // exist, only the file is removed.
  for (auto level : {folder.parent_path().parent_path(), folder.parent_path(), folder})
    if (created.empty() && !std::filesystem::exists(level)) created = level;
  const std::string code = "test" + std::to_string(::getpid());
  adds.Mensajes_GuardaHistorico(code, "hola");
  std::string bytes;
  EXPECT_EQ(osfile::ReadAll((folder / (code + ".dbs")).string(), bytes), osfile::ReadStatus::Ok);
  EXPECT_EQ(AddsFileDB::FileDB_Parse(bytes).Text(0, 1), "hola");
  std::filesystem::remove(folder / (code + ".dbs"));
  if (!created.empty()) std::filesystem::remove_all(created);
}

}  // namespace
