// Pellamar's history search over a generated year (both storage forms),
// against a plain POSIX read of the same files (opendir/readdir of each day
// folder, open/read/close of each file, nothing through the suite's path
// layer), both timed by the wall clock in the same iterations.
//
// The warm figure runs both on cached files.  The cold figure evicts the
// history's pages before each side (posix_fadvise on every file, which needs
// no privilege and leaves the rest of the machine's cache alone; with
// OSTREVO_BENCH_DROP_ALL=1 and root, /proc/sys/vm/drop_caches instead); it
// is skipped when the pages cannot be evicted.
// OSTREVO_BENCH_DAYS and OSTREVO_BENCH_PER_DAY scale the history;
// OSTREVO_BENCH_KEEP=1 keeps it in the temporary folder for the next run
// (of the same scale), which then skips writing it.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/reports_admin/logic/history_search.h"
#include "demo/sample_suite.h"
#include "suite_data/suite_config.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

struct History {
  fs::path root;
  std::string historyFolder;
  pellamar::SearchFilters filters;
  std::vector<std::string> files;  // every file of the history, for eviction
  bool keep = false;
  History() {
    int days = EnvInt("OSTREVO_BENCH_DAYS", 365);
    int perDay = EnvInt("OSTREVO_BENCH_PER_DAY", 150);
    keep = EnvInt("OSTREVO_BENCH_KEEP", 0) == 1;
    root = fs::temp_directory_path() /
           ("ostrevo-history-bench-" + std::to_string(days) + "x" + std::to_string(perDay));
    const fs::path done = root / "written";
    if (!keep || !fs::exists(done)) {
      fs::remove_all(root);
      demo::SampleOptions o;
      o.months = (days + 29) / 30;
      o.lastYear = 2011;
      o.lastMonth = 12;
      o.lastDay = 31;
      o.minPerDay = perDay - perDay / 5;
      o.maxPerDay = perDay + perDay / 5;
      demo::WriteSampleSuite(root.string(), root.string() + "/", o);
      std::ofstream(done.string()) << "1\n";
    }
    historyFolder = (root / "Eventos" / "Historico").string() + "/";
    ModOstrevo::HistoryFolder = historyFolder;
    ModOstrevo::PendingFolder = (root / "Eventos" / "Nuevos").string() + "/";
    ModOstrevo::InProcessFolder = (root / "Eventos" / "Proceso").string() + "/";
    filters.first = {2011, 13 - (days + 29) / 30, 1};
    filters.last = {2011, 12, 31};
    if (filters.first.month < 1) filters.first = {2011, 1, 1};
    for (auto& e : fs::recursive_directory_iterator(historyFolder))
      if (e.is_regular_file()) files.push_back(e.path().string());
  }
  ~History() {
    if (!keep) fs::remove_all(root);
  }
};

History& Shared() {
  static History h;
  return h;
}

// Reads one file whole into a reused buffer; its size.
size_t ReadFile(const std::string& path, std::vector<char>& buf) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t total = 0;
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n <= 0) break;
    total += static_cast<size_t>(n);
  }
  ::close(fd);
  return total;
}

// The same days, day files and day-folder files as the search, read plain.
size_t PlainRead(const History& h) {
  std::vector<char> buf(65536);
  size_t bytes = 0;
  for (const pellamar::CivilDate& d : pellamar::SearchDays(h.filters.first, h.filters.last)) {
    char month[32], day[8];
    std::snprintf(month, sizeof month, "%04d-%02d/", d.year, d.month);
    std::snprintf(day, sizeof day, "%02d", d.day);
    const std::string base = h.historyFolder + month + day;
    bytes += ReadFile(base + ".dbs", buf);
    if (DIR* dir = ::opendir(base.c_str())) {
      while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        bytes += ReadFile(base + "/" + e->d_name, buf);
      }
      ::closedir(dir);
    }
  }
  return bytes;
}

size_t Search(const History& h) {
  auto r = pellamar::ScanHistory(h.historyFolder, h.filters);
  benchmark::DoNotOptimize(r.lines.data());
  return r.lines.size();
}

bool DropAllCaches() {
  const char* all = std::getenv("OSTREVO_BENCH_DROP_ALL");
  if (!all || std::string(all) != "1") return false;
  ::sync();
  std::ofstream drop("/proc/sys/vm/drop_caches");
  drop << "3\n";
  drop.flush();
  return static_cast<bool>(drop);
}

// Evicts the history's pages; false when that cannot be done.
bool Evict(const History& h) {
  if (DropAllCaches()) return true;
  for (const std::string& f : h.files) {
    int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::fdatasync(fd);  // only clean pages can be dropped
    int rc = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    if (rc != 0) return false;
  }
  return true;
}

void Report(benchmark::State& state, size_t services, double plain, double search) {
  const double n = static_cast<double>(state.iterations());
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  state.counters["services"] = static_cast<double>(services);
  state.counters["plain_ms"] = plain * 1000 / n;
  state.counters["search_ms"] = search * 1000 / n;
  state.counters["services/s"] = search > 0 ? static_cast<double>(services) * n / search : 0;
  state.counters["x_plain"] = plain > 0 ? search / plain : 0;
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Both sides in one iteration, so the ratio compares the same machine state.
void BM_SearchAgainstPlainRead(benchmark::State& state) {
  auto& h = Shared();
  PlainRead(h);  // warm the cache
  Search(h);
  double plain = 0, search = 0;
  size_t services = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(PlainRead(h));
    auto t1 = Clock::now();
    services = Search(h);
    auto t2 = Clock::now();
    plain += std::chrono::duration<double>(t1 - t0).count();
    search += std::chrono::duration<double>(t2 - t1).count();
  }
  Report(state, services, plain, search);
}
BENCHMARK(BM_SearchAgainstPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ColdSearchAgainstPlainRead(benchmark::State& state) {
  auto& h = Shared();
  double plain = 0, search = 0;
  size_t services = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!Evict(h)) {
      state.SkipWithError("the history's cached pages cannot be dropped here");
      break;
    }
    state.ResumeTiming();
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(PlainRead(h));
    plain += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    Evict(h);
    state.ResumeTiming();
    auto t1 = Clock::now();
    services = Search(h);
    search += std::chrono::duration<double>(Clock::now() - t1).count();
  }
  Report(state, services, plain, search);
}
BENCHMARK(BM_ColdSearchAgainstPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
