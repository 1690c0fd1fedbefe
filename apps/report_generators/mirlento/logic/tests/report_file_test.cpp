/*
 * Runs the whole report path against real files: a header line and service lines go through
 * GenerateReportFile, and the file is read back with an outside reader. The header's three stamps
 * name the file, so the same header gives the same path again. The other tests cover the ways a
 * report can fail, and check that a name is handed out only when the file was written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/report_generators/excel_file/excel_file.h"
#include "apps/report_generators/mirlento/logic/report_sheet.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "suite_data/service_line.h"
#include "test_support/temp_dir.h"
#include "test_support/xls_reader.h"

namespace {

using namespace mirlento;

const std::string kHeader = "20101018175245\t20101001000000\t20101031235959\t\t\t\t2";
const std::string kName = "20101018175245_20101001000000-20101031235959.xls";

// Goes through ServiceToLine so that the report reads a line in the suite's own layout. Start time
// and number are the same in each line; what varies is what the cell test shows.
std::string Service(const std::string& company, const std::string& total, const std::string& notes) {
  ServiceRecord r;
  r.Numero = "20101018001";
  r.Empresa = company;
  r.HoraInicio = DateTime::FromParts(2010, 10, 18, 9, 30, 0);
  r.FinalPrecioTotal = total;
  r.Observaciones = notes;
  return ModOstrevo::ServiceToLine(r);
}

class ReportFileTest : public TempDirTest {
 protected:
  std::string Folder() const { return dir_.string() + "/"; }
  std::string Sep() const { return AddsDateTime::Win_LocaleDateSeparator(); }
  ExcelFile xls_;
};

// The fields take columns 1 to 6, column 7 stays empty and the concept column is 8, shared by
// Servicio.Grua and Servicio.GRUA. Item numbers start at 2 because the header line is item 1 of
// the list.
TEST_F(ReportFileTest, WrittenReportReadsBackCellByCell) {
  const std::vector<std::string> list = {kHeader, Service(W("Compañía Uno"), "100", "Servicio.Grua: 150\r\n"),
                                         Service("Otra", "33.33", "Servicio.GRUA: 90\r\n")};
  ReportResult r = GenerateReportFile(xls_, Folder(), list, {1, 2, 37, 38, 39, 44});
  ASSERT_EQ(r.status, ReportStatus::Written);
  EXPECT_EQ(r.name, kName);
  EXPECT_EQ(r.path, Folder() + kName);
  const std::string s = Sep();
  // The VAT cell of 33.33 is the plain double product, 6.999299999999999, while the total in row 5
  // is summed in ten-thousandths: 21 + 6.9993 = 27.9993. Row 5 has no label, just the sums under
  // columns 3 and 4. The date separator is the user's, so it is spliced into the expected text.
  const std::string expected =
      "biff 20\n"
      "sheet 5 8\n"
      "R1C1 text \"Desde:\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
      "R1C2 text \"2010" +
      s + "10" + s +
      "01\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
      "R1C3 text \"Hasta:\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
      "R1C4 text \"2010" +
      s + "10" + s +
      "31\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
      "R1C5 text \"Creado:\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
      "R1C6 text \"2010" +
      s + "10" + s +
      "18 17:52\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
      "R2C1 text \"Nro. Item\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
      "R2C2 text \"Empresa\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
      "R2C3 text \"$ Total\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
      "R2C4 text \"I.V.A.\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
      "R2C5 text \"Resumen Final\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
      "R2C6 text \"Adic. Servicio\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
      "R2C8 text \"Servicio.Grua\" fmt=\"General\" font=2 align=3 locked=0 hidden=0\n"
      "R3C1 number 2.0 fmt=\"General\" font=0 align=3 locked=0 hidden=0\n"
      "R3C2 text \"Compañía Uno\" fmt=\"General\" font=0 align=3 locked=0 hidden=0\n"
      "R3C3 number 100.0 fmt=\"#,##0.00\" font=0 align=3 locked=0 hidden=0\n"
      "R3C4 number 21.0 fmt=\"#,##0.00\" font=0 align=3 locked=0 hidden=0\n"
      "R3C8 text \"150\" fmt=\"General\" font=0 align=3 locked=0 hidden=0\n"
      "R4C1 number 3.0 fmt=\"General\" font=0 align=3 locked=0 hidden=0\n"
      "R4C2 text \"Otra\" fmt=\"General\" font=0 align=3 locked=0 hidden=0\n"
      "R4C3 number 33.33 fmt=\"#,##0.00\" font=0 align=3 locked=0 hidden=0\n"
      "R4C4 number 6.999299999999999 fmt=\"#,##0.00\" font=0 align=3 locked=0 hidden=0\n"
      "R4C8 text \"90\" fmt=\"General\" font=0 align=3 locked=0 hidden=0\n"
      "R5C3 number 133.33 fmt=\"#,##0.00\" font=0 align=3 locked=0 hidden=0\n"
      "R5C4 number 27.9993 fmt=\"#,##0.00\" font=0 align=3 locked=0 hidden=0\n";
  EXPECT_EQ(ReadWithXlrd(r.path, true), expected);
}

// The second run must replace the first file, not add to it or leave a numbered copy, hence the
// count of one entry in the folder.
TEST_F(ReportFileTest, SameListTwiceRewritesTheSameFile) {
  const std::vector<std::string> one = {kHeader, Service("A", "1", "")};
  ASSERT_EQ(GenerateReportFile(xls_, Folder(), one, {2}).status, ReportStatus::Written);
  const std::vector<std::string> two = {kHeader, Service("B", "1", ""), Service("C", "1", "")};
  ReportResult r = GenerateReportFile(xls_, Folder(), two, {2});
  ASSERT_EQ(r.status, ReportStatus::Written);
  const std::string out = ReadWithXlrd(r.path, true);
  EXPECT_NE(out.find("R3C1 text \"B\""), std::string::npos) << out;
  EXPECT_NE(out.find("R4C1 text \"C\""), std::string::npos) << out;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

// The stamps become part of a path, so a field holding path pieces must be refused before anything
// is created. The cases spoil the first stamp, then the second, then leave no fields at all. The
// folder must still be empty at the end.
TEST_F(ReportFileTest, AHeaderWithoutStampsNamesNoFile) {
  const std::vector<std::string> headers = {"..\\..\\evil\t20101001000000\t20101031235959\t\t\t\t0",
                                            "20101018175245\t../x\t20101031235959\t\t\t\t0", "", "abc"};
  for (const std::string& h : headers) {
    ReportResult r = GenerateReportFile(xls_, Folder(), {h, Service("A", "1", "")}, {2});
    EXPECT_EQ(r.status, ReportStatus::BadHeader) << h;
    EXPECT_TRUE(r.name.empty());
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(ReportFileTest, AnOldReportThatCannotBeDeletedIsLeftAlone) {
  // A folder of the report's name stands for a file the system refuses to
  // delete.
  std::filesystem::create_directories(Path(kName + "/inside"));
  // The folder is not empty, so a plain delete of that name fails. The result must carry no name,
  // or a caller would take the old entry for the new report.
  ReportResult r = GenerateReportFile(xls_, Folder(), {kHeader}, {2});
  EXPECT_EQ(r.status, ReportStatus::OldFileInUse);
  EXPECT_TRUE(r.name.empty());
  EXPECT_TRUE(std::filesystem::is_directory(Path(kName + "/inside")));
}

// The header is good here, so the status comes from the empty selection and not from the name.
TEST_F(ReportFileTest, NoFieldsGivesNoReport) {
  ReportResult r = GenerateReportFile(xls_, Folder(), {kHeader, Service("A", "1", "")}, {});
  EXPECT_EQ(r.status, ReportStatus::NoFields);
  EXPECT_TRUE(r.name.empty());
  EXPECT_TRUE(r.path.empty());
}

TEST_F(ReportFileTest, AFileThatCannotBeWrittenIsNeverReportedAsWritten) {
  // The folder does not exist, so the file cannot be created. The report must not create the
  // folder to get round that.
  ReportResult r = GenerateReportFile(xls_, Path("missing/"), {kHeader, Service("A", "1", "")}, {2});
  EXPECT_EQ(r.status, ReportStatus::NotWritten);
  EXPECT_TRUE(r.name.empty());
  EXPECT_FALSE(std::filesystem::exists(Path("missing")));
  // The writer is usable again afterwards.
  EXPECT_EQ(GenerateReportFile(xls_, Folder(), {kHeader}, {2}).status, ReportStatus::Written);
}

}  // namespace
