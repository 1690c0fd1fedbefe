// The history search over a generated sample history: every service is
// found by exactly one of the two price filters, the one its data says.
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

  // The sample names the user who priced a service, and only then.
  auto pricedBy = [](const std::string& line) { return AddsVar::Var_GetFieldAt(line, 39, "\t"); };
  auto fromDayFile = [](const std::string& display) { return display.substr(102) == "||"; };
  size_t unpricedDayLines = 0, pricedDayLines = 0;
  for (size_t i = 0; i < priced.lines.size(); ++i) {
    EXPECT_EQ(pricedBy(priced.lines[i]), "administracion") << priced.lines[i];
    pricedDayLines += fromDayFile(priced.display[i]);
  }
  for (size_t i = 0; i < unpriced.lines.size(); ++i) {
    EXPECT_EQ(pricedBy(unpriced.lines[i]), "") << unpriced.lines[i];
    unpricedDayLines += fromDayFile(unpriced.display[i]);
  }
  EXPECT_GT(unpricedDayLines, 0u);
  EXPECT_GT(pricedDayLines, 0u);
  EXPECT_EQ(pricedDayLines + unpricedDayLines, static_cast<size_t>(summary.dayFileLines));

  std::vector<std::string> both = priced.lines, every = all.lines;
  both.insert(both.end(), unpriced.lines.begin(), unpriced.lines.end());
  std::sort(both.begin(), both.end());
  std::sort(every.begin(), every.end());
  EXPECT_EQ(both, every);
  fs::remove_all(root);
}
