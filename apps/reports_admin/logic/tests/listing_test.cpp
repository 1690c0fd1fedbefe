// The listing of found services, its rich text, the export and the diskette copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "apps/reports_admin/logic/found_listing.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "suite_data/service_line.h"
#include "test_support/child_run.h"
#include "test_support/sibling_folders.h"
#include "test_support/temp_dir.h"

using namespace pellamar;
namespace fs = std::filesystem;

namespace {

// The listing takes service lines, not records, so the record goes through ServiceToLine as a
// stored service would. The parameters are the fields whose width or sum the tests check; the rest
// is fixed.
std::string Line(const std::string& patente, const std::string& titular, const std::string& peaje,
                 const std::string& kms, const std::string& kmPrice, const std::string& total) {
  ServiceRecord r;
  r.CodAutorizacion = "AUT-1";
  r.Patente = patente;
  r.Titular = titular;
  r.Vehiculo = "Clio";
  r.Ubicacion = "Calle Mayor 3";
  r.Localidad = "Getafe";
  r.Destino = "Taller";
  r.HoraInicio = DateTime::FromParts(2024, 1, 31, 10, 15);
  r.HoraLlegada = DateTime::FromParts(2024, 1, 31, 10, 40);
  r.FinalPrecioPeajes = peaje;
  r.FinalKmsAdicionales = kms;
  r.FinalPrecioKmAdicional = kmPrice;
  r.FinalPrecioTotal = total;
  r.Numero = "20240131005";
  return ModOstrevo::ServiceToLine(r);
}

// Writes a decimal as the running locale does, so D("1", "5") is 1.5 or 1,5 and the expected
// amounts hold in either.
std::string D(const std::string& whole, const std::string& dec) {
  return whole + AddsCore::Win_LocaleDecimalSeparator() + dec;
}

TEST(Listing, RowsAreFixedWidthAndCut) {
  const std::string titles = ListingTitles();
  EXPECT_EQ(titles.size(), 176u);
  EXPECT_EQ(titles.substr(0, 21), "Inicio         Arribo");
  // The heading is 16 characters only when the accented letter is one byte; as two bytes it would
  // push the later columns along.
  EXPECT_EQ(titles.substr(70, 16), W("Código Autoriz. "));
  const std::string row = ListingRow(Line("ABC123", std::string(30, 'T'), "2", "3", "1", "100"));
  ASSERT_EQ(row.size(), 176u);
  const std::string t = ":";  // the time separator of our locales
  EXPECT_EQ(row.substr(0, 15), "31-01-24 10" + t + "15 ");
  EXPECT_EQ(row.substr(15, 6), "10" + t + "40 ");
  EXPECT_EQ(row.substr(36, 10), "ABC123    ");
  EXPECT_EQ(row.substr(46, 8), "$2      ");
  EXPECT_EQ(row.substr(54, 8), "3       ");  // kilometres, no "$"
  // Thirty letters are cut to the column's 25. With the full length still 176, a long owner cannot
  // shift what stands to its right.
  EXPECT_EQ(row.substr(86, 25), std::string(25, 'T'));
}

TEST(Listing, TotalsAddTollsKilometreMoneyAndPrices) {
  // Tolls: 1.5 plus "abc", which counts as nothing, is 1.5. Kilometres: 3 * 2 + 2 * 0.5 = 7.
  // Prices: 100 + 50.5 = 150.5.
  const std::vector<std::string> lines = {Line("A", "x", "1.5", "3", "2", "100"),
                                          Line("B", "y", "abc", "2", "0.5", "50.5")};
  const std::string totals = ListingTotals(lines);
  ASSERT_EQ(totals.size(), 176u);
  EXPECT_EQ(totals.substr(0, 46), std::string(46, ' '));
  EXPECT_EQ(totals.substr(46, 8), AddsCore::Var_StringNormalizedWithSpaces("$" + D("1", "5"), 8));
  // The rows show a count of kilometres in this column, but its total is money, so it carries the
  // "$".
  EXPECT_EQ(totals.substr(54, 8), "$7      ");
  EXPECT_EQ(totals.substr(62, 8), AddsCore::Var_StringNormalizedWithSpaces("$" + D("150", "5"), 8));
}

TEST(Listing, PiecesFollowTheCriteria) {
  ListingCriteria c{DateTime::FromParts(2024, 1, 1), DateTime::FromParts(2024, 1, 31), "", "", "M-03"};
  const std::vector<std::string> lines = {Line("A", "x", "1", "0", "0", "10")};
  auto pieces = ComposeListing(c, lines, DateTime::FromParts(2024, 2, 1));
  std::vector<std::string> texts;
  for (auto& p : pieces) texts.push_back(p.text);
  const std::string sep = AddsCore::Win_LocaleDateSeparator();
  ASSERT_EQ(pieces.size(), 13u);  // the mobile alone: no heading of criteria
  EXPECT_EQ(texts[2], "Listado de Servicios Realizados\r\n");
  EXPECT_TRUE(pieces[2].bold && pieces[2].underline && pieces[2].size == 10);
  EXPECT_EQ(texts[3], "desde el dia 01" + sep + "01" + sep + "2024 al 31" + sep + "01" + sep + "2024\r\n");
  EXPECT_EQ(texts[4], W("Móvil : 'M-03'\r\n"));
  EXPECT_TRUE(pieces[4].bullet);
  EXPECT_EQ(texts[5], "Cantidad de Servicios: 1\r\n");
  EXPECT_EQ(pieces[7].font, "OCR A Extended");
  EXPECT_EQ(texts[9], std::string(170, ' ') + "\r\n");
  EXPECT_EQ(pieces[0].alignment, 1);
  // Without services there are no pieces at all, not even the titles.
  EXPECT_TRUE(ComposeListing(c, {}, DateTime::FromParts(2024, 2, 1)).empty());

  c.company = "Torv*";
  // A company beside the mobile takes the listing from 13 pieces to 15.
  EXPECT_EQ(ComposeListing(c, lines, DateTime::FromParts(2024, 2, 1)).size(), 15u);
}

TEST(Listing, RtfCarriesTextFontsAndEscapes) {
  // After the text come bold, italic, underline, alignment, bullet, size and font; alignment 2 is
  // the centred one, seen as \qc below.
  std::vector<ListingPiece> pieces = {{W("Año {1}\\x\r\n"), true, false, true, 2, false, 10, "Terminal"},
                                      {"fila\r\n", false, true, false, 0, true, 8, "OCR A Extended"}};
  const std::string rtf = ListingRtf(pieces);
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u);
  // Fonts are numbered in the order the pieces first use them.
  EXPECT_NE(rtf.find("{\\f0\\fnil Terminal;}{\\f1\\fnil OCR A Extended;}"), std::string::npos);
  // RTF gives sizes in half points, so 10 becomes \fs20. Braces and backslashes are escaped, the ñ
  // is written as its Windows-1252 byte f1, and the line end turns into \par.
  EXPECT_NE(rtf.find("\\pard\\qc\\plain\\f0\\fs20\\b\\ul A\\'f1o \\{1\\}\\\\x\\par"), std::string::npos);
  EXPECT_NE(rtf.find("\\i fila\\par"), std::string::npos);
  EXPECT_EQ(rtf.back(), '\n');
  // The text's own escaped braces are a pair and cancel out, so a difference of 0 means that every
  // group opened is closed.
  EXPECT_EQ(std::count(rtf.begin(), rtf.end(), '{') - std::count(rtf.begin(), rtf.end(), '}'), 0);
  EXPECT_EQ(ListingPlainText(pieces), W("Año {1}\\x\r\nfila\r\n"));
}

TEST(Export, MatchesTheFixture) {
  ListingCriteria c{DateTime::FromParts(2024, 1, 1), DateTime::FromParts(2024, 1, 31), "Torv*", "", "M-03"};
  const std::vector<std::string> lines = {Line("A", "x", "1", "0", "0", "10"),
                                          Line("B", "y", "2", "1", "3", "20")};
  const DateTime today = DateTime::FromParts(2024, 2, 1);
  std::string expected;
  osfile::ReadAll(std::string(OSTREVO_FIXTURES) + "/export.txt", expected);
  const std::string sep = AddsCore::Win_LocaleDateSeparator();
  std::string text = ExportText(c, lines, today);
  // The first line is the locale's long date; the rest is fixed.
  ASSERT_EQ(text.substr(0, text.find("\r\n")), LongDateText(today));
  // The + 2 steps over the line end, leaving the text that the fixture describes.
  text = text.substr(text.find("\r\n") + 2);
  // The fixture holds "{s}" wherever a date separator belongs; each is replaced by the locale's
  // own before comparing.
  for (size_t at = expected.find("{s}"); at != std::string::npos; at = expected.find("{s}", at))
    expected.replace(at, 3, sep);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(ExportText(c, {}, today), "");
}

class DisketteTest : public TempDirTest {};

TEST_F(DisketteTest, OldFilesGoAndOneFilePerPatternArrives) {
  fs::create_directories(dir_ / "prog");
  fs::create_directories(dir_ / "floppy");
  // X is written before W, yet W is the one copied, so the order of creation does not decide.
  // Z.h09 shows that not every .h0 file is taken, and B.H07 that old files are cleared whatever
  // their case.
  for (const char* f : {"prog/X.h05", "prog/W.h05", "prog/Y.h01", "prog/Z.h09", "floppy/old.h03",
                        "floppy/keep.txt", "floppy/B.H07"})
    ASSERT_TRUE(osfile::WriteAtomic((dir_ / f).string(), f));
  ::setenv("OSTREVO_DRIVES", ("A=" + (dir_ / "floppy").string()).c_str(), 1);
  // The drive map is kept between calls, so a change of the variable counts only after a reload;
  // the second reload keeps this drive from later tests.
  ospath::ReloadMaps();
  auto copied = CopyToDiskette(ospath::SuiteForm((dir_ / "prog").string()));
  ::unsetenv("OSTREVO_DRIVES");
  ospath::ReloadMaps();
  EXPECT_EQ(copied, (std::vector<std::string>{"W.h05.exe", "Y.h01.exe"}));  // the first listed of each
  std::vector<std::string> left;
  for (auto& e : fs::directory_iterator(dir_ / "floppy")) left.push_back(e.path().filename().string());
  // A directory iterator promises no order. Sorted by bytes, the capitals come before "keep.txt".
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"W.h05.exe", "Y.h01.exe", "keep.txt"}));
}

TEST_F(DisketteTest, NoDriveMappedDoesNothing) {
  ::setenv("OSTREVO_DRIVES", "", 1);
  ospath::ReloadMaps();
  EXPECT_TRUE(CopyToDiskette(ospath::SuiteForm(dir_.string())).empty());
  ::unsetenv("OSTREVO_DRIVES");
  ospath::ReloadMaps();
}

// A diskette drive that is not mapped, or mapped to a folder that is not
// there, is no folder to clear or write: the program folder's files stay
// uncopied, and the working folder's "*.h0?" files and the root's stay as
// they were.  The copy runs in a child whose root is the scratch folder,
// so that what it would do to "/" shows there.
TEST_F(DisketteTest, ADisketteThatDidNotResolveDeletesAndWritesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing the root needs root";
  for (const char* map : {"", "A=/no-diskette"}) {
    SCOPED_TRACE(map);
    fs::remove_all(dir_ / "root");
    fs::create_directories(dir_ / "root/prog");
    fs::create_directories(dir_ / "root/work");
    // Files that clearing would delete lie both in the working folder and in the root, and
    // X.h05.exe stands where a copy of prog's X.h05 would land.
    for (const char* f : {"root/prog/X.h05", "root/prog/Y.h01", "root/work/old.h01", "root/work/otro.H03",
                          "root/work/keep.txt", "root/old.h01", "root/X.h05.exe"})
      ASSERT_TRUE(osfile::WriteAtomic((dir_ / f).string(), f));
    const std::string before = testing_support::FolderTree(dir_ / "root");
    const std::string root = (dir_ / "root").string();
    // A process cannot simply undo chroot, so the change of root, folder and environment is left
    // to a child and ends with it.
    const std::optional<std::string> said = testing_support::RunInChild([&]() -> std::string {
      // The order matters: once the root has changed, the outer path to the work folder no longer
      // resolves.
      if (::chdir((root + "/work").c_str()) != 0 || ::chroot(root.c_str()) != 0) return "no chroot";
      ::setenv("OSTREVO_DRIVES", map, 1);
      ospath::ReloadMaps();
      return std::to_string(CopyToDiskette("\\prog").size()) + " copied";
    });
    // The count is returned as text so that a failed chroot or a child that never ended cannot
    // pass for "nothing copied".
    EXPECT_EQ(said.value_or("never ended"), "0 copied");
    EXPECT_EQ(testing_support::FolderTree(dir_ / "root"), before);
  }
}

}  // namespace
