// The history search over a generated sample history: every service is
// found by exactly one of the two price filters.  A service file by its
// price; a day-file service has no service file to be priced, so it counts
// as priced and "Sin Precio" never lists it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "apps/reports_admin/logic/history_search.h"
#include "core/text/adds_var.h"
#include "demo/sample_suite.h"
#include "demo/tests/sample_test_support.h"

namespace fs = std::filesystem;
using pellamar::PriceFilter;

TEST(SampleSearch, PricedAndUnpricedMakeUpAllServicesOfBothSources) {
  char tmpl[] = "/tmp/ostrevo-demo-XXXXXX";
  fs::path root = ::mkdtemp(tmpl);
  auto summary = demo::WriteSampleSuite(root.string(), "C:\\Ostrevo\\", TwoMonthsUpTo(20));
  ASSERT_GT(summary.dayFileLines, 10);

  auto scan = [&](PriceFilter price) {
    pellamar::SearchFilters f;
    f.first = {2011, 11, 1};
    f.last = {2011, 12, 20};
    f.price = price;
    pellamar::SearchResult r = pellamar::ScanHistory((root / "Eventos" / "Historico").string() + "/", f);
    EXPECT_TRUE(r.problems.empty());
    return r;
  };
  const auto all = scan(PriceFilter::All), priced = scan(PriceFilter::Priced),
             unpriced = scan(PriceFilter::Unpriced);
  EXPECT_EQ(all.lines.size(), static_cast<size_t>(summary.serviceFiles + summary.dayFileLines));
  EXPECT_EQ(priced.lines.size() + unpriced.lines.size(), all.lines.size());

  // The sample names the user who priced a service file, and only then.
  auto pricedBy = [](const std::string& line) { return AddsVar::Var_GetFieldAt(line, 39, "\t"); };
  auto fromDayFile = [](const std::string& display) { return display.substr(102) == "||"; };
  size_t unpricedDayLines = 0, pricedDayLines = 0, unpricedDayLinesOfData = 0;
  for (size_t i = 0; i < priced.lines.size(); ++i) {
    if (fromDayFile(priced.display[i])) {
      ++pricedDayLines;
      unpricedDayLinesOfData += pricedBy(priced.lines[i]).empty();
    } else {
      EXPECT_EQ(pricedBy(priced.lines[i]), "administracion") << priced.lines[i];
    }
  }
  for (size_t i = 0; i < unpriced.lines.size(); ++i) {
    EXPECT_EQ(pricedBy(unpriced.lines[i]), "") << unpriced.lines[i];
    unpricedDayLines += fromDayFile(unpriced.display[i]);
  }
  EXPECT_EQ(unpricedDayLines, 0u);
  EXPECT_EQ(pricedDayLines, static_cast<size_t>(summary.dayFileLines));
  // Day-file services without a price of their own are among them.
  EXPECT_GT(unpricedDayLinesOfData, 0u);

  std::vector<std::string> both = priced.lines, every = all.lines;
  both.insert(both.end(), unpriced.lines.begin(), unpriced.lines.end());
  std::sort(both.begin(), both.end());
  std::sort(every.begin(), every.end());
  EXPECT_EQ(both, every);
  fs::remove_all(root);
}
