// Pricing from the price tables, the total, the assignment into the service
// file and the copy for the firm Torvesa.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "apps/reports_admin/logic/price_assignment.h"
#include "apps/reports_admin/logic/tests/admin_test_support.h"
#include "apps/reports_admin/logic/torvesa_copy.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "suite_data/price_table.h"
#include "suite_data/service_file.h"
#include "suite_data/service_line.h"
#include "suite_data/suite_config.h"
#include "test_support/released_together.h"
#include "test_support/sibling_folders.h"
#include "test_support/suite/config_snapshot.h"
#include "test_support/temp_dir.h"

using namespace pellamar;
namespace fs = std::filesystem;

namespace {

// The text with "{d}" as the running locale's decimal separator.
std::string Localised(std::string text) {
  // The price fixtures and expected texts are written with "{d}" because amounts are formatted
  // with the separator of the running locale. "3{d}5" becomes "3,5" under a comma locale and "3.5"
  // under a point locale, so the same test passes on both.
  const std::string sep = AddsCore::Win_LocaleDecimalSeparator();
  for (size_t at = text.find("{d}"); at != std::string::npos; at = text.find("{d}", at))
    text.replace(at, 3, sep);
  return text;
}

// Gives each test a suite folder inside its own temporary folder and points the global program and
// history folders at it. Tests reach the same files in two spellings: dir_ for direct file system
// access, and program_ with backslashes for the code under test.
class PricingTest : public TempDirTest {
 protected:
  ConfigSnapshot config_;
  void SetUp() override {
    TempDirTest::SetUp();
    // Paths that the pricing code returns are compared with text built on program_, so it has to
    // be in the suite's backslash form, not the native one.
    program_ = ospath::SuiteForm(dir_.string());
    ModOstrevo::SetProgramFolder(program_);
    ModOstrevo::HistoryFolder = program_ + "\\Historico\\";
    day_ = program_ + "\\Historico\\2024-01\\31\\";
    fs::create_directories(dir_ / "Historico/2024-01/31");
  }
  // The parent folders are created first, so a test can name a path at any depth. A failed
  // ASSERT_TRUE leaves this helper but not the calling test, which goes on with the failure
  // recorded.
  void Put(const std::string& rel, const std::string& content) {
    fs::create_directories((dir_ / rel).parent_path());
    ASSERT_TRUE(osfile::WriteAtomic((dir_ / rel).string(), content));
  }
  std::string Get(const std::string& rel) {
    std::string s;
    osfile::ReadAll((dir_ / rel).string(), s);
    return s;
  }
  // Writes the general table and one named after the company. A lookup for a company without a
  // table of its own, such as "Sin Tabla", then has to fall back to the general one.
  void Tables(const std::string& company = "Torvesa Seguros") {
    Put("GenPrecios.def", Localised(Fixture("GenPrecios.def.in")));
    Put(company + ".def", Localised(Fixture("company.def.in")));
  }
  // An assignment that is accepted as it stands, so a test can spoil one field and know that field
  // caused the refusal. The total agrees with the boxes: 10 + 3.5 * 2 + 1.25 = 18.25, written as
  // "018", the separator and "25".
  PriceAssignment Filled(int option = 0) {
    PriceAssignment a;
    a.boxes = {"10", "3.5", "2", "0", "0", "1,25", "0", "0", "0", "0"};
    a.PrecioTotal = "018" + AddsCore::Win_LocaleDecimalSeparator() + "25";
    a.radioOption = option;
    a.user = W("José Pérez");
    return a;
  }
  // S1.tti of the day as the search lists it.
  ModOstrevo::FoundServiceFile Found(const std::string& name = "S1.tti") {
    // The date matches the folder made in SetUp. The file must be put there before this is called,
    // since the search lists what is on disk.
    return FoundBySearch(ModOstrevo::HistoryFolder, {2024, 1, 31}, name);
  }
  std::string program_, day_;
};

TEST(PriceQualifier, WholeSectionNamesOnlyInTheCandidateOrder) {
  // Each name ends with a tab, the last one too, which lets a whole name be told from the start of
  // a longer one. The names are in lower case while the expected results keep the caller's
  // spelling.
  const std::string sections = "valido\tvalido traslado\tvalido grua/remolque\tvalido remolque pesado\t";
  struct Case {
    const char *initial, *final, *expected;
  } cases[] = {
      {"Grua", "Remolque", "Grua/Remolque"},  // both types named
      {"Traslado", "*", "Traslado"},          // final empty: initial alone
      {"*", "TRASLADO", "TRASLADO"},          // final alone, case ignored
      {"Otro", "Traslado", "Traslado"},       // I/F missing, F found
      {"*", "*", ""},                         // bare sections
      {"Remolque", "*", ""},                  // only the start of "remolque pesado": no match
      {"Grua", "*", ""},                      // only the start of "grua/remolque"
      {"", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ModOstrevo::PriceQualifier(sections, c.initial, c.final), c.expected)
        << c.initial << "/" << c.final;
}

// The four groups of prices differ in their base price (10 and 11 inside, 20 and 21 outside, 5 and
// 7 in the general table), so a wrong table, radius or section shows up in the result. A type with
// no section of its own gets the bare section: "Remolque" yields 10 and 2, as "*" does.
TEST_F(PricingTest, LookupPicksTableRadiusAndQualifiedSection) {
  Tables();
  struct Case {
    const char *company, *initial, *final;
    bool outside;
    // Prices are compared as text, which keeps two cases apart: a key that is present but empty
    // gives "", while a missing one gives "0".
    std::string base, km, road;
  } cases[] = {
      {"Torvesa Seguros", "*", "*", false, "10", "2", ""},  // present but empty key stays empty
      {"Torvesa Seguros", "*", "*", true, "20", Localised("3{d}5"), Localised("1{d}25")},
      {"Torvesa Seguros", "Traslado", "*", false, "11", "0", "0"},
      {"Torvesa Seguros", "Traslado", "*", true, "21", "0", "0"},
      {"Torvesa Seguros", "Grua", "Remolque", false, Localised("15{d}5"), "0", "0"},
      {"Torvesa Seguros", "Remolque", "*", false, "10", "2", ""},  // no prefix match of "remolque pesado"
      {"Sin Tabla", "Traslado", "*", false, "5", "1", "0"},        // the general table
      {"Sin Tabla", "*", "*", true, "7", "0", "0"},
  };
  for (const Case& c : cases) {
    UnitPrices p = LookupPrices(c.company, c.initial, c.final, c.outside);
    EXPECT_EQ(p.movidaUrbana, c.base) << c.company << " " << c.initial << " " << c.outside;
    EXPECT_EQ(p.kmAdicional, c.km) << c.company << " " << c.initial << " " << c.outside;
    EXPECT_EQ(p.kmAdicionalCamino, c.road) << c.company << " " << c.initial << " " << c.outside;
  }
}

TEST_F(PricingTest, CompanyNameCharactersBecomeUnderscoresInTheTableName) {
  // The slash and the colon of "A/B: C" each become an underscore and the space stays, which gives
  // "A_B_ C.def".
  Put("A_B_ C.def", "[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=42\r\n");
  Put("GenPrecios.def", "[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=5\r\n");
  EXPECT_EQ(LookupPrices("A/B: C", "*", "*", false).movidaUrbana, "42");
  EXPECT_EQ(LookupPrices("A/B: D", "*", "*", false).movidaUrbana, "5");
  // The same company was priced at 5 just before, so a "0" after the removal also shows that the
  // earlier answer was not kept.
  fs::remove(dir_ / "GenPrecios.def");
  EXPECT_EQ(LookupPrices("A/B: D", "*", "*", false).movidaUrbana, "0");  // no table at all
}

TEST(PriceTotal, SumsProductsInFixedPointAndFormatsThreeDigits) {
  const std::string d = AddsCore::Win_LocaleDecimalSeparator();
  struct Case {
    PriceBoxes boxes;
    std::string text;
  } cases[] = {
      {{"10", "3.5", "2", "", "", "1.25", "", "", "", ""}, "018" + d + "25"},
      {{"10", "3,5", "2", "", "", "1,25", "", "", "", ""}, "018" + d + "25"},
      {{"", "", "", "2", "1.5", "", "1.5", "10", "2", "30"}, "078" + d + "00"},
      {{"abc", "1", "x", "", "", "", "", "", "", ""}, "000" + d + "00"},  // no number counts 0
      {{"1234.567", "", "", "", "", "", "", "", "", ""}, "1234" + d + "57"},
      {{"0.125", "", "", "", "", "", "", "", "", ""}, "000" + d + "12"},  // half to even
      {{"0.135", "", "", "", "", "", "", "", "", ""}, "000" + d + "14"},
      {{"-5", "", "", "", "", "", "", "", "", ""}, "-005" + d + "00"},
  };
  for (const Case& c : cases) EXPECT_EQ(TotalText(PriceTotal(c.boxes)), c.text) << c.boxes.PrecioMovidaUrbana;
}

// One separator at most is accepted, point or comma, with digits on at least one side of it.
// Grouping, exponents and currency signs are refused, and so is a twenty digit number, which would
// not fit a signed 64-bit integer.
TEST(AmountOf, PlainDecimalsOnly) {
  for (const char* yes : {"0", "12", " 12,5 ", "3.25", "-1", "+2", ".5", "5."})
    EXPECT_TRUE(AmountOf(yes).has_value()) << yes;
  for (const char* no :
       {"", " ", "abc", "1.2.3", "1,2.3", "12a", "$5", "-", "1 000", "1o5", "1e30", "12345678901234567890"})
    EXPECT_FALSE(AmountOf(no).has_value()) << no;
  // Raw counts ten-thousandths: 12.5 * 10000 = 125000, whichever separator was typed.
  EXPECT_EQ(AmountOf("12,5")->Raw(), 125000);
  EXPECT_EQ(AmountOf("12.5")->Raw(), 125000);
}

TEST(NoAmountMessage, NamesTheBoxWhatItHoldsAndHowToTypeAnAmount) {
  // The sample amount in the advice uses the running locale's separator, so a comma locale reads
  // "como 12,5".
  const std::string how = W(" Escriba un número, como 12") + AddsCore::Win_LocaleDecimalSeparator() +
                          W("5; no se asignó ningún precio.");
  struct Case {
    const char* text;
    std::string says;
  } cases[] = {{"1o5", W(" no es un número: \"1o5\".")}, {"", W(" está vacío.")}, {"   ", W(" está vacío.")}};
  // The label is passed with its quotes already on. Text made of blanks alone is reported as
  // empty, and anything else is quoted back to the user.
  for (const Case& c : cases)
    EXPECT_EQ(NoAmountMessage("\"Adicional Peajes\"", c.text),
              "El valor de \"Adicional Peajes\"" + c.says + how)
        << c.text;
}

TEST_F(PricingTest, AssignmentWritesThePriceKeysByteForByte) {
  Put("Historico/2024-01/31/S1.tti", Fixture("service_unpriced.tti"));
  const ModOstrevo::FoundServiceFile found = Found();
  AssignResult r = AssignPrices(&found, Filled(1));
  ASSERT_EQ(r.status, AssignStatus::Saved) << AssignMessage(r);
  // The whole file is compared, so a change to any byte outside the price keys fails too.
  EXPECT_EQ(Get("Historico/2024-01/31/S1.tti"), Localised(Fixture("service_priced.tti")));
}

// A price assigned from a suite folder whose name Windows-1252 cannot spell
// (or that holds "\\") reaches its own service file, not the one of a
// sibling spelled the same, which stays byte for byte as it was.
TEST_F(PricingTest, APriceIsAssignedInTheSuitesOwnFolderOnly) {
  int n = 0;
  for (const auto& p : testing_support::SiblingFolderTable()) {
    SCOPED_TRACE(p.mine);
    // A numbered folder for each pair keeps the files of one table row out of the next row's
    // comparison.
    const fs::path box = dir_ / "odd" / std::to_string(++n);
    // Both siblings get the same file at the same relative path. A write that went to the wrong
    // one would therefore succeed, and only the comparisons below can tell.
    for (const fs::path& suite : {box / p.mine, box / p.sibling}) {
      fs::create_directories(suite / "Historico/2024-01/31");
      WriteBytes((suite / "Historico/2024-01/31/S1.tti").string(), Fixture("service_unpriced.tti"));
    }
    // Taken after both suites are filled and before the assignment, so any difference later comes
    // from the assignment.
    const std::string before = testing_support::FolderTree(box / p.SiblingRoot());
    const std::string mine = ospath::SuiteForm((box / p.mine).string());
    ModOstrevo::SetProgramFolder(mine);
    // SetUp left both globals on the fixture's own folder. The history folder has to move along
    // with the program folder, because Found searches it.
    ModOstrevo::HistoryFolder = mine + "\\Historico\\";
    const ModOstrevo::FoundServiceFile found = Found();
    AssignResult r = AssignPrices(&found, Filled(1));
    ASSERT_EQ(r.status, AssignStatus::Saved) << AssignMessage(r);
    EXPECT_EQ(ReadBytes((box / p.mine / "Historico/2024-01/31/S1.tti").string()),
              Localised(Fixture("service_priced.tti")));
    EXPECT_EQ(testing_support::FolderTree(box / p.SiblingRoot()), before);
  }
}

TEST_F(PricingTest, RefusedAssignmentsWriteNothing) {
  Put("Historico/2024-01/31/S1.tti", Fixture("service_unpriced.tti"));
  const std::string before = Get("Historico/2024-01/31/S1.tti");

  const ModOstrevo::FoundServiceFile found = Found();
  // Option -1 stands for no radius chosen; the other fields are valid.
  PriceAssignment none = Filled(-1);
  AssignResult r = AssignPrices(&found, none);
  EXPECT_EQ(r.status, AssignStatus::NoRadiusOption);
  EXPECT_FALSE(AssignMessage(r).empty());

  const char* boxes[] = {"KmsAdicionales", "PrecioPeajes", "PrecioTotal"};
  for (const char* box : boxes) {
    // Starts again from a valid assignment each time, so one bad box is present at once and the
    // name in r.box can be checked against it.
    PriceAssignment a = Filled();
    if (std::string(box) == "KmsAdicionales") a.boxes.KmsAdicionales = "tres";
    if (std::string(box) == "PrecioPeajes") a.boxes.PrecioPeajes = "1.2.3";
    if (std::string(box) == "PrecioTotal") a.PrecioTotal = "";
    r = AssignPrices(&found, a);
    EXPECT_EQ(r.status, AssignStatus::NotANumber) << box;
    EXPECT_EQ(r.box, box);
    EXPECT_NE(AssignMessage(r).find(box), std::string::npos);
  }
  // A service found only in a day file has no file to price.
  r = AssignPrices(nullptr, Filled());
  EXPECT_EQ(r.status, AssignStatus::NoServiceFile);
  EXPECT_FALSE(AssignMessage(r).empty());
  // Checked once after all the refusals, so a write by any of them would show here.
  EXPECT_EQ(Get("Historico/2024-01/31/S1.tti"), before);
  EXPECT_FALSE(fs::exists(dir_ / "Torvesa"));
}

TEST_F(PricingTest, AFileThatCannotBeWrittenIsReportedAndLeavesNoCopy) {
  Put("Historico/2024-01/31/S1.tti", Fixture("service_unpriced.tti"));
  // The search has to come before the file is removed: the assignment then starts from a service
  // that was found and fails at a later step.
  const ModOstrevo::FoundServiceFile found = Found();
  fs::remove(dir_ / "Historico/2024-01/31/S1.tti");
  fs::create_directories(dir_ / "Historico/2024-01/31/S1.tti");  // a folder where the file should be
  AssignResult r = AssignPrices(&found, Filled());
  EXPECT_EQ(r.status, AssignStatus::NotSaved);
  EXPECT_FALSE(AssignMessage(r).empty());
  // The missing folder shows that no copy is made for a service whose prices were not saved.
  EXPECT_FALSE(fs::exists(dir_ / "Torvesa"));
}

TEST_F(PricingTest, TorvesaCopiesAreNumberedAndNeverReplaced) {
  Put("Historico/2024-01/31/S1.tti", Fixture("service_unpriced.tti"));
  // The code in the service is "TV/77:1"; its slash and colon become underscores in the file name.
  // The copy's number follows directly, so number 102 gives "TV_77_1102.tvb".
  const std::string stem = "Torvesa/FB/TV_77_1";
  for (int n = 0; n <= 101; ++n) {
    char num[8];
    // Numbers have at least two digits and grow when needed: 00, 99, 100. Filling 00 to 101 makes
    // the next free one 102 and takes the count past the change of width.
    std::snprintf(num, sizeof num, "%02d", n);
    Put(stem + num + ".tvb", "old");
  }
  const ModOstrevo::FoundServiceFile found = Found();
  AssignResult r = AssignPrices(&found, Filled());
  ASSERT_EQ(r.status, AssignStatus::Saved);
  EXPECT_EQ(r.copyPath, program_ + "\\Torvesa\\FB\\TV_77_1102.tvb");
  const std::string copy = Get(stem + "102.tvb");
  // 39 tabs separate 40 fields. The first field holds the code as it was written, without the
  // underscores of the file name.
  EXPECT_EQ(std::count(copy.begin(), copy.end(), '\t'), 39);
  EXPECT_EQ(copy.substr(0, 8), "TV/77:1\t");
  EXPECT_NE(copy.back(), '\n');
  EXPECT_EQ(Get(stem + "00.tvb"), "old");
  // Passes on the service as the first assignment returned it. Pricing it again makes a further
  // copy, 103, and does not replace 102.
  ASSERT_EQ(AssignPrices(&r.file, Filled()).status, AssignStatus::Saved);
  EXPECT_TRUE(fs::exists(dir_ / (stem + "103.tvb")));
}

// Two programs copying services of one authorisation code at the same
// moment: each copy gets a number of its own, whole.  Names that anything
// holds (a link, one that leads nowhere, a FIFO, a folder) only take
// their numbers, and stay as they were.
TEST_F(PricingTest, TwoCopiesOfOneCodeAtOnceKeepOneFileEach) {
  // The planted names leave gaps at 00 and 02, so the copies have to step over taken numbers
  // between free ones.
  fs::create_directories(dir_ / "Torvesa/FB/TV01.tvb");
  ASSERT_EQ(::mkfifo((dir_ / "Torvesa/FB/TV03.tvb").c_str(), 0600), 0);
  fs::create_symlink("nowhere", dir_ / "Torvesa/FB/TV04.tvb");
  Put("Torvesa/FB/target", "target");
  fs::create_symlink("target", dir_ / "Torvesa/FB/TV05.tvb");
  constexpr int kRounds = 40;
  std::set<std::string> paths;
  std::set<std::string> lines;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // The inner function keeps its own copies of round and k, since it runs after the outer call
    // has returned. Together they make a plate unique to each copy, such as "P7-1".
    auto copy = [round](int k) {
      return [round, k] {
        ServiceRecord r;
        r.CodAutorizacion = "TV";
        r.Empresa = "Torvesa Sur";
        r.Patente = "P" + std::to_string(round) + "-" + std::to_string(k);
        return WriteTorvesaCopy(r);
      };
    };
    const std::vector<testing_support::ReleasedRun> runs =
        testing_support::RunReleasedTogether({copy(0), copy(1)});
    for (int k = 0; k < 2; ++k) {
      const std::string& path = runs[static_cast<size_t>(k)].said;
      const int status = runs[static_cast<size_t>(k)].status;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      ASSERT_FALSE(path.empty());
      // The set spans all rounds, so a path handed out again in a later round is caught as well as
      // one shared by two simultaneous copies.
      EXPECT_TRUE(paths.insert(path).second) << path << " given twice";
      std::string line;
      ASSERT_EQ(osfile::ReadAll(path, line), osfile::ReadStatus::Ok) << path;
      EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 39) << line;
      const std::string plate = "P" + std::to_string(round) + "-" + std::to_string(k);
      // The tabs on both sides make the plate a whole field: "P1-1" would not be found inside
      // "P11-1".
      EXPECT_NE(line.find("\t" + plate + "\t"), std::string::npos) << line;
      lines.insert(line);
    }
  }
  // Two copies in each of 40 rounds make 80 different lines; a copy overwritten by its rival would
  // leave fewer.
  EXPECT_EQ(lines.size(), 2u * kRounds);
  for (const char* taken : {"01", "03", "04", "05"})
    EXPECT_EQ(paths.count(program_ + "\\Torvesa\\FB\\TV" + taken + ".tvb"), 0u) << taken;
  EXPECT_TRUE(fs::is_directory(dir_ / "Torvesa/FB/TV01.tvb"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "Torvesa/FB/TV03.tvb"));
  EXPECT_EQ(fs::read_symlink(dir_ / "Torvesa/FB/TV04.tvb"), "nowhere");
  // Writing through the dangling link TV04 would have created this file.
  EXPECT_FALSE(fs::exists(dir_ / "Torvesa/FB/nowhere"));
  EXPECT_EQ(Get("Torvesa/FB/target"), "target");
  // Every entry is a copy, or one of the names planted: no temporary left.
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "Torvesa/FB")) {
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    ++entries;
  }
  // 80 copies and 5 planted entries: the folder, the FIFO, the two links and the file one of them
  // points to.
  EXPECT_EQ(entries, 2u * kRounds + 5);
}

TEST_F(PricingTest, OtherCompaniesGetNoCopy) {
  std::string other = Fixture("service_unpriced.tti");
  // 15 is the length of "Torvesa Seguros". If the fixture no longer held that name, replace would
  // throw instead of letting the test pass on an unchanged company.
  other.replace(other.find("Torvesa Seguros"), 15, "Calvaro");
  Put("Historico/2024-01/31/S1.tti", other);
  const ModOstrevo::FoundServiceFile found = Found();
  AssignResult r = AssignPrices(&found, Filled());
  ASSERT_EQ(r.status, AssignStatus::Saved);
  EXPECT_EQ(r.copyPath, "");
  EXPECT_FALSE(fs::exists(dir_ / "Torvesa"));
}

TEST(Torvesa, CompanyMatchAndSafeCodePart) {
  // The name is looked for anywhere in the company and without regard to case; a shortened
  // "Torves" is not enough.
  EXPECT_TRUE(IsTorvesaService("grupo torvesa sa"));
  EXPECT_TRUE(IsTorvesaService("TORVESA"));
  EXPECT_FALSE(IsTorvesaService("Torves"));
  // A single dot is kept, but dots in a run of two or more become underscores, as do separators,
  // wildcards and control characters. Each character is replaced by one underscore, so "../x"
  // becomes "___x" and the length stays the same.
  struct Case {
    const char *code, *part;
  } cases[] = {
      {"AB-12", "AB-12"}, {"..\\..\\x", "______x"},  {"../x", "___x"}, {"a.b", "a.b"},
      {"a...b", "a___b"}, {"C:*?\"<>|", "C_______"}, {"", ""},         {"x\ty\n", "x_y_"},
  };
  for (const Case& c : cases) EXPECT_EQ(TorvesaCodePart(c.code), c.part) << c.code;
}

}  // namespace
