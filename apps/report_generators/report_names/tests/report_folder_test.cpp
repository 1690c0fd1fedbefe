/*
 * Checks ReadHeaderTexts from a raw header line to the four label texts, in one table of cases
 * that covers full, empty, refused and short stamps.
 */
#include "apps/report_generators/report_names/report_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datetime/adds_datetime.h"

namespace {

TEST(ReportHeaderTexts, LabelsFromTheHeaderAndItsFallBacks) {
  const std::string s = AddsDateTime::Win_LocaleDateSeparator();
  // Expected days are built with the separator of the running locale, so the date part does not
  // depend on the machine's settings. The ":" in the expected times is written out, as the C
  // locale's time format has it.
  auto day = [&s](const char* d, const char* m, const char* y) { return std::string(d) + s + m + s + y; };
  struct Case {
    std::string header;
    std::string created, start, end, count;
  };
  const std::vector<Case> cases = {
      {"20101018175245\t20101001000000\t20101031235959\t\t\t\t12", day("18", "10", "2010") + " 17:52",
       day("01", "10", "2010"), day("31", "10", "2010"), "12"},
      // an empty header: the converter's zero date, no count
      {"", day("30", "12", "1899") + " 00:00", day("30", "12", "1899"), day("30", "12", "1899"), ""},
      // a 12-character text the converter refuses shows as written
      {"abcdefghijkl\t20101001000000\t20101031235959\tCIA\tPAT\tMOV\t3", "abcdefghijkl",
       day("01", "10", "2010"), day("31", "10", "2010"), "3"},
      // twelve digits: a two-digit year
      {"101018175245\t101001000000\t101031235959\t\t\t\t0", day("18", "10", "2010") + " 17:52",
       day("01", "10", "2010"), day("31", "10", "2010"), "0"},
  };
  // The header is printed on a failure, since the line number alone would not tell which case
  // broke.
  for (const Case& c : cases) {
    reportnames::HeaderTexts t = reportnames::ReadHeaderTexts(c.header);
    EXPECT_EQ(t.created, c.created) << c.header;
    EXPECT_EQ(t.periodStart, c.start) << c.header;
    EXPECT_EQ(t.periodEnd, c.end) << c.header;
    EXPECT_EQ(t.count, c.count) << c.header;
  }
}

}  // namespace
