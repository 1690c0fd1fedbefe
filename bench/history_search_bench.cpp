// Pellamar's history search over a generated year (both storage forms),
// against reading the same files raw with no parsing, in the same run.
// OSTREVO_BENCH_DAYS and OSTREVO_BENCH_PER_DAY scale the history.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/reports_admin/logic/history_search.h"
#include "core/os_file.h"
#include "demo/sample_suite.h"
#include "suite_data/suite_config.h"

namespace fs = std::filesystem;

namespace {

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

struct History {
  fs::path root;
  std::string historyFolder;
  pellamar::SearchFilters filters;
  History() {
    root = fs::temp_directory_path() / "ostrevo-history-bench";
    fs::remove_all(root);
    int days = EnvInt("OSTREVO_BENCH_DAYS", 365);
    int perDay = EnvInt("OSTREVO_BENCH_PER_DAY", 150);
    demo::SampleOptions o;
    o.months = (days + 29) / 30;
    o.lastYear = 2011;
    o.lastMonth = 12;
    o.lastDay = 31;
    o.minPerDay = perDay - perDay / 5;
    o.maxPerDay = perDay + perDay / 5;
    demo::WriteSampleSuite(root.string(), root.string() + "/", o);
    historyFolder = (root / "Eventos" / "Historico").string() + "/";
    ModOstrevo::HistoryFolder = historyFolder;
    ModOstrevo::PendingFolder = (root / "Eventos" / "Nuevos").string() + "/";
    ModOstrevo::InProcessFolder = (root / "Eventos" / "Proceso").string() + "/";
    filters.first = {2011, 13 - o.months, 1};
    filters.last = {2011, 12, 31};
    if (filters.first.month < 1) filters.first = {2011, 1, 1};
  }
  ~History() { fs::remove_all(root); }
};

History& Shared() {
  static History h;
  return h;
}

void BM_RawRead(benchmark::State& state) {
  auto& h = Shared();
  for (auto _ : state) {
    size_t bytes = 0;
    for (auto& e : fs::recursive_directory_iterator(h.historyFolder)) {
      if (!e.is_regular_file()) continue;
      std::string content;
      osfile::ReadAll(e.path().string(), content);
      bytes += content.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state) {
  auto& h = Shared();
  size_t found = 0;
  for (auto _ : state) {
    auto r = pellamar::ScanHistory(h.historyFolder, h.filters);
    found = r.lines.size();
    benchmark::DoNotOptimize(found);
  }
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  state.counters["services"] = static_cast<double>(found);
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

// Both in one iteration, so the ratio compares the same cache state.
void BM_SearchAgainstRaw(benchmark::State& state) {
  auto& h = Shared();
  double raw = 0, search = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (auto& e : fs::recursive_directory_iterator(h.historyFolder)) {
      if (!e.is_regular_file()) continue;
      std::string content;
      osfile::ReadAll(e.path().string(), content);
    }
    auto t1 = std::chrono::steady_clock::now();
    auto r = pellamar::ScanHistory(h.historyFolder, h.filters);
    benchmark::DoNotOptimize(r.lines.size());
    auto t2 = std::chrono::steady_clock::now();
    raw += std::chrono::duration<double>(t1 - t0).count();
    search += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["x_raw"] = raw > 0 ? search / raw : 0;
}
BENCHMARK(BM_SearchAgainstRaw)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
