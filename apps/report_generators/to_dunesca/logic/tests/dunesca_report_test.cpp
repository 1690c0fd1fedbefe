#include "apps/report_generators/to_dunesca/logic/dunesca_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/os_file.h"
#include "suite_data/service_line.h"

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

}  // namespace
