#include "apps/report_generators/to_dunesca/logic/dunesca_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "suite_data/read_file_lines.h"
#include "suite_data/service_line.h"
#include "test_support/temp_dir.h"

namespace {

ServiceRecord Service(const std::string& code, int h1, int m1, int h2, int m2, int h3, int m3, int h4,
                      int m4) {
  ServiceRecord r;
  r.CodAutorizacion = code;
  r.HoraInicio = DateTime::FromParts(2005, 5, 2, h1, m1, 30);
  r.HoraActivacionInicial = DateTime::FromParts(2005, 5, 2, 23, 59);  // never written
  r.HoraPasadoMovil = DateTime::FromParts(2005, 5, 2, h2, m2);
  r.HoraLlegada = DateTime::FromParts(2005, 5, 2, h3, m3);
  r.HoraFinal = DateTime::FromParts(2005, 5, 3, h4, m4);
  return r;
}

TEST(DunescaReport, CodesAsTheInsurerReadsThem) {
  struct Case {
    const char* code;
    const char* field;  // "" no line
  };
  const std::vector<Case> cases = {
      {"12-345_67", "123456"},
      {"4512", "004512"},
      {"   77", "000077"},
      {"123456789", "123456"},
      {"AB1234", ""},
      {"", ""},
      {"   ", ""},
      {"--__", ""},
      {"12 34", ""},
      {"1,5", ""},
      {"1.5", ""},
      {"  12345678", "001234"},
      {"-7-", "000007"},
      {"000000", "000000"},
      {"12a", ""},
      {"1234567 ", "123456"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dunesca::ReportCode(c.code), c.field) << "[" << c.code << "]";
    ServiceRecord r = Service(c.code, 8, 5, 8, 20, 8, 47, 9, 30);
    EXPECT_EQ(dunesca::ReportLine(r), *c.field ? std::string(c.field) + "0805082008470930\r\n" : "")
        << c.code;
  }
}

TEST(DunescaReport, TimesAsHourAndMinute) {
  EXPECT_EQ(dunesca::HourMinute(DateTime::FromParts(2010, 10, 18, 0, 0)), "0000");
  EXPECT_EQ(dunesca::HourMinute(DateTime::FromParts(2010, 10, 18, 23, 59, 29)), "2359");
  EXPECT_EQ(dunesca::HourMinute(DateTime::FromParts(2010, 10, 18, 7, 3)), "0703");
  EXPECT_EQ(dunesca::HourMinute(DateTime()), "0000");  // no time
  EXPECT_EQ(dunesca::HourMinute(DateTime(0.5)), "1200");
  EXPECT_EQ(dunesca::HourMinute(DateTime(1e12)), "0000");  // no valid date
}

TEST(DunescaReport, FileMatchesTheFixtureByteForByte) {
  std::vector<ServiceRecord> services;
  services.push_back(Service("12-345_67", 8, 5, 8, 20, 8, 47, 9, 30));
  services.push_back(Service("4512", 12, 0, 0, 0, 0, 0, 13, 15));
  services.back().HoraPasadoMovil = {};  // empty in the line
  services.back().HoraLlegada = {};
  services.push_back(Service("AB1234", 1, 1, 1, 1, 1, 1, 1, 1));  // left out
  services.push_back(Service("  77", 23, 59, 0, 1, 0, 2, 0, 3));
  services.push_back(ServiceRecord{});  // an empty line: no code
  services.push_back(Service("123456789", 0, 0, 0, 0, 0, 0, 0, 0));
  services.back().HoraInicio = {};
  std::string fixture;
  ASSERT_EQ(osfile::ReadAll(std::string(OSTREVO_FIXTURES) + "/dunesca_report.txt", fixture),
            osfile::ReadStatus::Ok);
  EXPECT_EQ(dunesca::ReportText(services), fixture);
  EXPECT_EQ(dunesca::ReportText({}), "");
  EXPECT_EQ(dunesca::ReportText({Service("X", 1, 1, 1, 1, 1, 1, 1, 1)}), "");
}

TEST(DunescaReport, ServicesComeThroughTheSummaryList) {
  // As the program gets them: records written as service lines into a
  // summary list, read back line by line.
  std::vector<ServiceRecord> found = {Service("12-345_67", 8, 5, 8, 20, 8, 47, 9, 30),
                                      Service("x", 1, 1, 1, 1, 1, 1, 1, 1),
                                      Service("4512", 12, 0, 0, 0, 0, 0, 13, 15)};
  found[2].HoraPasadoMovil = {};
  found[2].HoraLlegada = {};
  std::vector<std::string> lines;
  for (ServiceRecord& r : found) lines.push_back(ModOstrevo::ServiceToLine(r));
  std::string text =
      ModOstrevo::SummaryListText(DateTime::FromParts(2005, 5, 12, 9, 30), DateTime::FromParts(2005, 5, 1),
                                  DateTime::FromParts(2005, 5, 11, 23, 59, 59), "", "", "", lines);
  ModOstrevo::SummaryList list = ModOstrevo::ParseSummaryList(text);
  std::vector<ServiceRecord> services;
  for (std::string line : list.lines) services.push_back(ModOstrevo::LineToService(line, false));
  EXPECT_EQ(dunesca::ReportText(services), "1234560805082008470930\r\n0045121200000000001315\r\n");
  EXPECT_EQ(dunesca::ReportFileName(text.substr(0, text.find('\r'))),
            "20050512093000_20050501000000-20050511235959.txt");
}

TEST(DunescaReport, FileNameFromTheHeaderStamps) {
  EXPECT_EQ(dunesca::ReportFileName("20050512093000\t20050501000000\t20050511235959\t\t\t\t0"),
            "20050512093000_20050501000000-20050511235959.txt");
  EXPECT_EQ(dunesca::ReportFileName("..\\..\\x\t20050501000000\t20050511235959\t"), "");
}

// The lines of a summary list whose times stand in every form a line may
// hold them: stamps of every kind of day, a stamp whose parts carry into
// the next day, a 12-digit stamp, a date text of the user's locale, an
// empty field, a text that is no time; and lines that are no service.
std::string OddSummaryList(int copies) {
  std::vector<std::string> lines;
  const char* kTimes[] = {"20110131235959",
                          "20120229083000",
                          "20110228120000",
                          "20111231000000",
                          "20110132100000",
                          "20112412250000",
                          "110315104500",
                          "",
                          "abc",
                          "99999999999999",
                          "00000101000000",
                          "01000101000000"};
  const size_t kCount = std::size(kTimes);
  for (int copy = 0; copy < copies; ++copy) {
    for (size_t i = 0; i < kCount; ++i) {
      ServiceRecord r = Service(i % 3 == 2 ? "AB12" : std::to_string(1000 + i) + "-" + std::to_string(copy),
                                8, 5, 8, 20, 8, 47, 9, 30);
      std::vector<std::string> fields;
      std::string line = ModOstrevo::ServiceToLine(r);
      for (size_t from = 0, tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
      // The four times of the report (fields 22, 24, 23 and 21 of the line).
      for (size_t field : {21u, 23u, 22u, 20u}) fields[field] = kTimes[(i + field) % kCount];
      if (i == 5) fields[20] = "25/12/2011 10:30";
      line.clear();
      for (const std::string& f : fields) line += f + "\t";
      lines.push_back(line);
    }
    lines.push_back("");
    lines.push_back("no es un servicio");
  }
  return ModOstrevo::SummaryListText(DateTime::FromParts(2011, 12, 31, 9, 30),
                                     DateTime::FromParts(2011, 1, 1), DateTime::FromParts(2011, 12, 31), "",
                                     "", "", lines);
}

// The report of a list's lines is the report of the services that the
// whole reading of each line gives, whatever form its times stand in; the
// file of a year's list, written a piece at a time, holds those very bytes.
class DunescaListReport : public TempDirTest {};

TEST_F(DunescaListReport, EachLineGivesWhatItsWholeReadingGives) {
  for (int copies : {1, 400}) {
    const std::string text = OddSummaryList(copies);
    const ModOstrevo::TextLines lines = ModOstrevo::CutLines(text);
    std::vector<ServiceRecord> services;
    for (size_t i = 1; i < lines.size(); ++i) {
      std::string line(lines[i]);
      services.push_back(line.empty() ? ServiceRecord() : ModOstrevo::LineToService(line, false));
    }
    const std::string want = dunesca::ReportText(services);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(dunesca::ListReportText(lines), want) << copies;

    const std::string path = ospath::SuiteForm(Path("report.txt"));
    ASSERT_TRUE(osfile::WriteAtomic(path, "an older report"));
    ASSERT_TRUE(dunesca::WriteListReport(path, lines));
    std::string written;
    ASSERT_EQ(osfile::ReadAll(path, written), osfile::ReadStatus::Ok);
    EXPECT_EQ(written, want) << copies;
  }
}

TEST_F(DunescaListReport, AFileThatCannotBeMadeIsNoReport) {
  const std::string text = OddSummaryList(1);
  const ModOstrevo::TextLines lines = ModOstrevo::CutLines(text);
  EXPECT_FALSE(dunesca::WriteListReport(ospath::SuiteForm(Path("no/such/folder/report.txt")), lines));
  std::filesystem::create_directory(Path("folder"));
  EXPECT_FALSE(dunesca::WriteListReport(ospath::SuiteForm(Path("folder")), lines));
  EXPECT_TRUE(std::filesystem::is_directory(Path("folder")));
}

}  // namespace
