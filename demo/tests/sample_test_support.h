#pragma once
// The sample suites of the demo tests: two months of history up to a day
// of December 2011, the same services at every run.
#include "demo/sample_suite.h"

inline demo::SampleOptions TwoMonthsUpTo(int lastDecemberDay) {
  demo::SampleOptions options;
  options.months = 2;
  options.lastYear = 2011;
  options.lastMonth = 12;
  options.lastDay = lastDecemberDay;
  return options;
}
