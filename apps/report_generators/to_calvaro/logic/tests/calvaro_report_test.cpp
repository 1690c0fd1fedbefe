/*
 * Checks how authorisation codes are split, which cells a report holds, what reaches the disk and
 * what happens when a sheet cannot be written. The read-back tests turn service records into cells
 * with ReportCells, write them with WriteReport and compare the reader's text dump with strings
 * put together by Text, Amount and Heading. Those helpers must therefore follow both the reader's
 * wording and the report's fonts, alignments and cell order. Two tests start from the summary
 * list's text instead, so that amounts pass through the service lines on their way to the sheet.
 */
#include "apps/report_generators/to_calvaro/logic/calvaro_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "suite_data/service_line.h"
#include "test_support/temp_dir.h"
#include "test_support/xls_reader.h"

namespace calvaro {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// CodeParts; elsewhere a failed comparison would print raw bytes instead of the three parts.
void PrintTo(const CodeParts& p, std::ostream* os) {
  *os << "{" << p.Producto << "|" << p.Dossier << "|" << p.Paso << "}";
}
}  // namespace calvaro

namespace {

// The first three fields are the stamps that ReportFileName joins into the file's name; the second
// and third also give the period in row 2, here 01/11/2006 to 30/11/2006.
const std::string kHeader = "20061205103000\t20061101000000\t20061130235959\tCALVARO\t\t\t2";

// What the reader shows of a text cell and of an amount cell, in the
// report's attributes.
std::string Text(int r, int c, const std::string& utf8, int font, int align) {
  return "R" + std::to_string(r) + "C" + std::to_string(c) + " text \"" + utf8 +
         "\" fmt=\"General\" font=" + std::to_string(font) + " align=" + std::to_string(align) +
         " locked=0 hidden=0\n";
}
// repr is the number as the reader prints it, not as the sheet displays it: a total of "100.00" is
// expected as "100.0".
std::string Amount(int r, int c, const std::string& repr) {
  return "R" + std::to_string(r) + "C" + std::to_string(c) + " number " + repr +
         " fmt=\"#,##0.00\" font=0 align=3 locked=0 hidden=0\n";
}
std::string Heading() {
  // The sheet writes dates with the user's separator, so the expected text takes it from the same
  // place; a fixed "/" would fail under other regional settings.
  std::string sep = AddsDateTime::Win_LocaleDateSeparator();
  std::string s =
      Text(1, 1, "Calvaro", 2, 1) +
      Text(2, 1, "Desde el 01" + sep + "11" + sep + "2006 hasta el 30" + sep + "11" + sep + "2006", 2, 1);
  const char* captions[] = {
      "Fecha",          "Producto", "Dossier",           "Paso",  "Codigo", "Tipo Srv.Inicial",
      "Tipo Srv.Final", "Patente",  "Apellido y Nombre", "Marca", "Color",  "Total final"};
  // Columns 1 to 5, 8 and 12 are right-aligned (3) and the others left-aligned (1), the same as
  // the service cells below each caption.
  const int align[] = {3, 3, 3, 3, 3, 1, 1, 3, 1, 1, 1, 3};
  for (int c = 0; c < 12; ++c) s += Text(3, c + 1, captions[c], 2, align[c]);
  return s;
}

class CalvaroReportTest : public TempDirTest {};

TEST(CalvaroCode, SplitIntoProductDossierAndStep) {
  struct Case {
    const char* code;
    calvaro::CodeParts parts;
  };
  // Only the first two separators split; later ones stay in the step, as in "AB 12 34 56". A
  // separator after the case number with nothing behind it gives the step "01" ("AB/123456 "),
  // while no separator there leaves the step empty ("AB 123456").
  const std::vector<Case> cases = {
      {"AB123456/01", {"AB", "123456", "01"}},
      {"AB 123456", {"AB", "123456", ""}},
      {"AB-123456 02", {"AB", "123456", "02"}},
      {"AB/123456 ", {"AB", "123456", "01"}},
      {"123456789", {"", "123456789", ""}},
      {"AB1234", {"", "AB1234", ""}},
      {"", {"", "", ""}},
      {"AB\\123456\\03", {"AB", "123456", "03"}},
      {"AB123456-7-08", {"AB", "123456", "7-08"}},
      {"AB 12 34 56", {"AB", "12", "34 56"}},
      {"ABCD12345", {"", "ABCD12345", ""}},        // fourth and fifth are letters
      {"AB123456XY", {"", "AB123456XY", ""}},      // ends in letters
      {"AB  123456 01", {"AB", "123456 01", ""}},  // the second blank ends an empty case number
      {"100000-0", {"", "100000-0", ""}},          // the insurer's form: "-0" and "10" are numbers
      {"AB123456-1", {"AB", "123456", "1"}},       // a signed last pair is a number
      {"ab123456+02", {"ab", "123456+02", ""}},    // no separator: the rest is the case number
      {"-B123456/01", {"-B", "123456", "01"}},     // a sign and a letter are no number
  };
  // The brackets around the code make leading and trailing blanks visible in a failure message.
  for (const Case& c : cases)
    EXPECT_EQ(calvaro::SplitAuthorizationCode(c.code), c.parts) << "[" << c.code << "]";
}

TEST_F(CalvaroReportTest, HeaderOnlyGivesZeroTotals) {
  auto cells = calvaro::ReportCells(kHeader, {});
  std::string path = Path(calvaro::ReportFileName(kHeader));
  EXPECT_EQ(calvaro::ReportFileName(kHeader), "20061205103000_20061101000000-20061130235959.xls");
  ASSERT_EQ(calvaro::WriteReport(path, cells), 0);
  // With no services, row 4 is the empty row and the totals take rows 5 to 7, hence "sheet 7 12".
  EXPECT_EQ(ReadWithXlrd(path, true), "biff 20\nsheet 7 12\n" + Heading() + Text(5, 5, "SubTotal", 0, 1) +
                                          Amount(5, 6, "0.0") + Text(6, 5, "IVA", 0, 1) +
                                          Amount(6, 6, "0.0") + Text(7, 5, "TOTAL", 0, 1) +
                                          Amount(7, 6, "0.0"));
}

TEST_F(CalvaroReportTest, ServiceRowsAndTotalsReadBack) {
  std::vector<ServiceRecord> services(3);
  services[0].CodAutorizacion = "AB123456/01";
  services[0].Numero = "20061102004";
  services[0].TipoServicioInicial = W("Remolque");
  services[0].TipoServicioFinal = W("Remolque pesado");
  services[0].Patente = "AB 123 CD";
  services[0].Titular = W("Pérez, José");
  services[0].Vehiculo = "Renault";
  services[0].Color = "Gris";
  services[0].FinalPrecioTotal = "100.00";
  services[0].HoraInicio = DateTime::FromParts(2006, 11, 2, 10, 15);
  services[1].CodAutorizacion = "X-9";
  services[1].Numero = "20061103998";
  // One total is written with a comma and another with a point; both must be read as decimals
  // whatever the user's own decimal sign is.
  services[1].FinalPrecioTotal = "50,50";
  services[1].HoraInicio = DateTime::FromParts(2006, 11, 3, 23, 59);
  services[2].FinalPrecioTotal = "no";  // an empty record with an amount that is none
  auto cells = calvaro::ReportCells(kHeader, services);
  std::string path = Path("c.xls");
  ASSERT_EQ(calvaro::WriteReport(path, cells), 0);
  std::string sep = AddsDateTime::Win_LocaleDateSeparator();
  std::string want = "biff 20\nsheet 10 12\n" + Heading();
  want += Text(4, 1, "02" + sep + "11" + sep + "2006", 0, 3) + Text(4, 2, "AB", 0, 3) +
          Text(4, 3, "123456", 0, 3) + Text(4, 4, "01", 0, 3) + Text(4, 5, "20061102004", 0, 3) +
          Text(4, 6, "Remolque", 0, 1) + Text(4, 7, "Remolque pesado", 0, 1) + Text(4, 8, "AB123CD", 0, 3) +
          Text(4, 9, "Pérez, José", 0, 1) + Text(4, 10, "Renault", 0, 1) + Text(4, 11, "Gris", 0, 1) +
          Amount(4, 12, "100.0");
  // "X-9" lacks the firm's form, so the whole code goes to column 3. The empty fields are still
  // written, as text cells with no text, and so appear in the dump.
  want += Text(5, 1, "03" + sep + "11" + sep + "2006", 0, 3) + Text(5, 2, "", 0, 3) +
          Text(5, 3, "X-9", 0, 3) + Text(5, 4, "", 0, 3) + Text(5, 5, "20061103998", 0, 3) +
          Text(5, 6, "", 0, 1) + Text(5, 7, "", 0, 1) + Text(5, 8, "", 0, 3) + Text(5, 9, "", 0, 1) +
          Text(5, 10, "", 0, 1) + Text(5, 11, "", 0, 1) + Amount(5, 12, "50.5");
  // No start time: column 1 stays empty.
  want += Text(6, 2, "", 0, 3) + Text(6, 3, "", 0, 3) + Text(6, 4, "", 0, 3) + Text(6, 5, "", 0, 3) +
          Text(6, 6, "", 0, 1) + Text(6, 7, "", 0, 1) + Text(6, 8, "", 0, 3) + Text(6, 9, "", 0, 1) +
          Text(6, 10, "", 0, 1) + Text(6, 11, "", 0, 1) + Amount(6, 12, "0.0");
  // The total "no" counts as 0, so SubTotal is 100 + 50.5 = 150.5, IVA 150.5 x 0.21 = 31.605 and
  // TOTAL 182.105. Services fill rows 4 to 6 and row 7 is empty, which puts SubTotal in row 8.
  want += Text(8, 5, "SubTotal", 0, 1) + Amount(8, 6, "150.5") + Text(9, 5, "IVA", 0, 1) +
          Amount(9, 6, "31.605") + Text(10, 5, "TOTAL", 0, 1) + Amount(10, 6, "182.105");
  // The whole dump is compared, so an extra, missing or misplaced cell fails the test as well as a
  // wrong value.
  EXPECT_EQ(ReadWithXlrd(path, true), want);
}

TEST_F(CalvaroReportTest, VatRoundsToTheCurrencyAndTheTotalAddsTheRows) {
  std::vector<ServiceRecord> services(2);
  services[0].FinalPrecioTotal = "33.33";
  services[1].FinalPrecioTotal = "0.01";
  auto cells = calvaro::ReportCells(kHeader, services);
  // 33.34 x 0.21 = 7.0014; the total is the sum of the two rows.
  ASSERT_GE(cells.size(), 3u);
  // The last six cells are three pairs of label and amount, so the IVA amount is third from the
  // end and the TOTAL amount is last. Two services in rows 4 and 5 and an empty row 6 put IVA in
  // row 8.
  const calvaro::Cell& vat = cells[cells.size() - 3];
  const calvaro::Cell& total = cells[cells.size() - 1];
  EXPECT_EQ(vat.row, 8);
  EXPECT_DOUBLE_EQ(vat.value.number(), 7.0014);
  EXPECT_DOUBLE_EQ(total.value.number(), 40.3414);
}

TEST_F(CalvaroReportTest, AmountsComeThroughTheSummaryListInTheUsersForm) {
  // The service lines hold amounts in the user's decimal form; the sheet
  // and its totals read them in that form.
  std::vector<ServiceRecord> found(2);
  found[0].FinalPrecioTotal = "1234.5";
  found[0].CodAutorizacion = "AB-123456 02";
  found[1].FinalPrecioTotal = "0,25";
  std::vector<std::string> lines;
  for (ServiceRecord& r : found) lines.push_back(ModOstrevo::ServiceToLine(r));
  std::string text =
      ModOstrevo::SummaryListText(DateTime::FromParts(2006, 12, 5, 10, 30), DateTime::FromParts(2006, 11, 1),
                                  DateTime::FromParts(2006, 11, 30, 23, 59, 59), "", "", "", lines);
  ModOstrevo::SummaryList list = ModOstrevo::ParseSummaryList(text);
  std::vector<ServiceRecord> services;
  for (std::string line : list.lines) services.push_back(ModOstrevo::LineToService(line, false));
  // ReportFileName and ReportCells take the header line without its line end, so the text is cut
  // at the first CR.
  std::string header = text.substr(0, text.find('\r'));
  EXPECT_EQ(calvaro::ReportFileName(header), "20061205103000_20061101000000-20061130235959.xls");
  std::string path = Path(calvaro::ReportFileName(header));
  ASSERT_EQ(calvaro::WriteReport(path, calvaro::ReportCells(header, services)), 0);
  std::string got = ReadWithXlrd(path, true);
  EXPECT_NE(got.find(Text(4, 2, "AB", 0, 3) + Text(4, 3, "123456", 0, 3) + Text(4, 4, "02", 0, 3)),
            std::string::npos)
      << got;
  EXPECT_NE(got.find(Amount(4, 12, "1234.5")), std::string::npos) << got;
  EXPECT_NE(got.find(Amount(5, 12, "0.25")), std::string::npos) << got;
  // 1234.5 + 0.25 = 1234.75; its 21 % is 259.2975, and together they make 1494.0475. All four
  // decimals must survive into the cells.
  EXPECT_NE(got.find(Amount(7, 6, "1234.75")), std::string::npos) << got;
  EXPECT_NE(got.find(Amount(8, 6, "259.2975")), std::string::npos) << got;
  EXPECT_NE(got.find(Amount(9, 6, "1494.0475")), std::string::npos) << got;
}

// A TOTAL (SubTotal plus IVA) beyond what an amount holds, above or
// below, cannot be written: no file is left, neither the report nor its
// temporary.  A TOTAL that fits, however near the limit, is written as
// ever.
TEST_F(CalvaroReportTest, ATotalBeyondWhatAnAmountHoldsLeavesNoFile) {
  using calvaro::ListReport;
  // The limit applies to the TOTAL, so a SubTotal that fits can still be refused: 8 x
  // 99999999999999 is about 800 billion thousands, but with IVA it is about 968 billion thousands,
  // above the limit of about 922. The case -762262151806180 gives -922337203685477.8, only a
  // fraction below the smallest amount, while 762000000000000 gives 922020000000000 and fits.
  const struct {
    const char* total;
    int services;
    ListReport answer;
    const char* subtotal;  // the rows as the reader shows them
    const char* vat;
    const char* grand;
  } cases[] = {
      {"922337203685477", 1, ListReport::kTotalAboveRange, "", "", ""},
      {"99999999999999", 8, ListReport::kTotalAboveRange, "", "", ""},
      // A sum that no amount holds is no SubTotal of 0.
      {"99999999999999", 10, ListReport::kTotalAboveRange, "", "", ""},
      {"762000000000000", 1, ListReport::kWritten, "762000000000000.0", "160020000000000.0",
       "922020000000000.0"},
      {"-762262151806180", 1, ListReport::kTotalBelowRange, "", "", ""},
      {"-99999999999999", 10, ListReport::kTotalBelowRange, "", "", ""},
      {"-762000000000000", 1, ListReport::kWritten, "-762000000000000.0", "-160020000000000.0",
       "-922020000000000.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.services) + " x " + c.total);
    std::vector<std::string> lines;
    for (int i = 0; i < c.services; ++i) {
      ServiceRecord r;
      r.FinalPrecioTotal = c.total;
      lines.push_back(ModOstrevo::ServiceToLine(r));
    }
    const std::string text = ModOstrevo::SummaryListText(
        DateTime::FromParts(2006, 12, 5, 10, 30), DateTime::FromParts(2006, 11, 1),
        DateTime::FromParts(2006, 11, 30, 23, 59, 59), "", "", "", lines);
    // Each case has a folder of its own, so whatever is found in it was left by that case's call.
    const std::filesystem::path folder = dir_ / (std::to_string(c.services) + "x" + c.total);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "c.xls").string();
    EXPECT_EQ(calvaro::WriteListReport(path, ModOstrevo::CutLines(text)), c.answer);
    if (c.answer != ListReport::kWritten) {
      // Looking for an empty folder rather than a missing c.xls also catches a temporary file
      // under any name.
      EXPECT_TRUE(std::filesystem::is_empty(folder));
      continue;
    }
    // Services start in row 4 and one empty row follows them, so SubTotal stands in row 5 + n: row
    // 6 for a single service.
    const int row = 5 + c.services;
    // The six cells are searched as one string, so they must also follow each other in the dump
    // with nothing between them.
    EXPECT_NE(ReadWithXlrd(path, true)
                  .find(Text(row, 5, "SubTotal", 0, 1) + Amount(row, 6, c.subtotal) +
                        Text(row + 1, 5, "IVA", 0, 1) + Amount(row + 1, 6, c.vat) +
                        Text(row + 2, 5, "TOTAL", 0, 1) + Amount(row + 2, 6, c.grand)),
              std::string::npos);
  }
}

TEST_F(CalvaroReportTest, AFileThatCannotBeWrittenIsReported) {
  auto cells = calvaro::ReportCells(kHeader, {});
  // The folder "missing" is never made, so the file cannot be created and the writer's error code
  // comes back instead of 0.
  EXPECT_EQ(calvaro::WriteReport(Path("missing/c.xls"), cells), 76);
  // None of the three fields is a 14-digit stamp, so there is no name to build and the answer is
  // empty.
  EXPECT_EQ(calvaro::ReportFileName("a\tb\tc\t"), "");
}

}  // namespace
