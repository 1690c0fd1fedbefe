// Pellamar's history search over a generated year (both storage forms),
// against a plain POSIX read of the same files (opendir/readdir of each day
// folder, open/read/close of each file, nothing through the suite's path
// layer) on as many threads as the search uses (its own and the read-ahead's
// helpers), both timed by the wall clock in the same iterations.  The CPU
// time of each side (all its threads) is printed beside its wall time.
//
// The warm figure runs both on cached files, on 1, 2 and 4 cores (the
// threads kept to that many of the cores the process may run on, as a
// taskset would; the search's helpers fit them) and on all of them
// (cores:0).  x_plain is the ratio of the wall times, x_plain_cpu that of
// the CPU times.  The cold figure evicts the history's pages before each
// side (posix_fadvise on every file, which needs no privilege and leaves
// the rest of the machine's cache alone; with OSTREVO_BENCH_DROP_ALL=1 and
// root, /proc/sys/vm/drop_caches instead); it is skipped when the pages
// cannot be evicted.
// OSTREVO_BENCH_DAYS and OSTREVO_BENCH_PER_DAY scale the history;
// OSTREVO_BENCH_KEEP=1 keeps it in the temporary folder for the next run
// (of the same scale), which then skips writing it.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/reports_admin/logic/history_search.h"
#include "core/files/os_read_ahead.h"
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
  std::vector<pellamar::CivilDate> searchDays;  // the days the search reads
  std::vector<std::string> files;               // every file of the history, for eviction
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
    searchDays = pellamar::SearchDays(filters.first, filters.last);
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

// The threads the search reads on: its own and the read-ahead's helpers.
size_t SearchThreads(const History& h) { return 1 + osfile::ReadAheadHelpers(h.searchDays.size()); }

// One day's day file and day-folder files, read plain.
size_t PlainReadDay(const History& h, const pellamar::CivilDate& d, std::vector<char>& buf) {
  char month[32], day[8];
  std::snprintf(month, sizeof month, "%04d-%02d/", d.year, d.month);
  std::snprintf(day, sizeof day, "%02d", d.day);
  const std::string base = h.historyFolder + month + day;
  size_t bytes = ReadFile(base + ".dbs", buf);
  if (DIR* dir = ::opendir(base.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      bytes += ReadFile(base + "/" + e->d_name, buf);
    }
    ::closedir(dir);
  }
  return bytes;
}

// The same days, day files and day-folder files as the search, read plain
// on as many threads as the search uses, each taking the next day left.
size_t PlainRead(const History& h) {
  const std::vector<pellamar::CivilDate>& days = h.searchDays;
  std::atomic<size_t> next{0}, bytes{0};
  auto work = [&] {
    std::vector<char> buf(65536);
    size_t mine = 0;
    for (size_t i; (i = next++) < days.size();) mine += PlainReadDay(h, days[i], buf);
    bytes += mine;
  };
  std::vector<std::thread> others;
  for (size_t t = 1; t < SearchThreads(h); ++t) others.emplace_back(work);
  work();
  for (std::thread& t : others) t.join();
  return bytes;
}

// CPU time of the whole process (every thread), in seconds.
double ProcessCpu() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Wall and CPU time of the sides, summed over the iterations.
struct Times {
  double plain = 0, search = 0, plainCpu = 0, searchCpu = 0;
};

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

void Report(benchmark::State& state, size_t services, const Times& t) {
  const double n = static_cast<double>(state.iterations());
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  state.counters["services"] = static_cast<double>(services);
  state.counters["threads"] = static_cast<double>(SearchThreads(Shared()));
  state.counters["plain_ms"] = t.plain * 1000 / n;
  state.counters["plain_cpu_ms"] = t.plainCpu * 1000 / n;
  state.counters["search_ms"] = t.search * 1000 / n;
  state.counters["search_cpu_ms"] = t.searchCpu * 1000 / n;
  state.counters["services/s"] = t.search > 0 ? static_cast<double>(services) * n / t.search : 0;
  state.counters["x_plain"] = t.plain > 0 ? t.search / t.plain : 0;
  state.counters["x_plain_cpu"] = t.plainCpu > 0 ? t.searchCpu / t.plainCpu : 0;
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Keeps the benchmark's thread, and the threads it starts, to `cores` of
// the cores the process may run on (0: all of them) while it lives.
class CoreCap {
 public:
  explicit CoreCap(int cores) {
    if (cores <= 0 || ::sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int c = 0, n = 0; c < CPU_SETSIZE && n < cores; ++c)
      if (CPU_ISSET(c, &saved_)) CPU_SET(c, &some), ++n;
    capped_ = ::sched_setaffinity(0, sizeof some, &some) == 0;
  }
  ~CoreCap() {
    if (capped_) ::sched_setaffinity(0, sizeof saved_, &saved_);
  }
  CoreCap(const CoreCap&) = delete;
  CoreCap& operator=(const CoreCap&) = delete;

 private:
  cpu_set_t saved_{};
  bool capped_ = false;
};

int CoresNow() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// Both sides in one iteration, so the ratio compares the same machine state.
void BM_SearchAgainstPlainRead(benchmark::State& state) {
  const CoreCap cap(static_cast<int>(state.range(0)));
  auto& h = Shared();
  PlainRead(h);  // warm the cache
  Search(h);
  Times t;
  size_t services = 0;
  for (auto _ : state) {
    const double c0 = ProcessCpu();
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(PlainRead(h));
    auto t1 = Clock::now();
    const double c1 = ProcessCpu();
    services = Search(h);
    auto t2 = Clock::now();
    const double c2 = ProcessCpu();
    t.plain += std::chrono::duration<double>(t1 - t0).count();
    t.search += std::chrono::duration<double>(t2 - t1).count();
    t.plainCpu += c1 - c0;
    t.searchCpu += c2 - c1;
  }
  Report(state, services, t);
  state.counters["cores"] = CoresNow();
}
BENCHMARK(BM_SearchAgainstPlainRead)
    ->ArgName("cores")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_ColdSearchAgainstPlainRead(benchmark::State& state) {
  auto& h = Shared();
  Times t;
  size_t services = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!Evict(h)) {
      state.SkipWithError("the history's cached pages cannot be dropped here");
      break;
    }
    state.ResumeTiming();
    double c0 = ProcessCpu();
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(PlainRead(h));
    t.plain += std::chrono::duration<double>(Clock::now() - t0).count();
    t.plainCpu += ProcessCpu() - c0;
    state.PauseTiming();
    Evict(h);
    state.ResumeTiming();
    c0 = ProcessCpu();
    auto t1 = Clock::now();
    services = Search(h);
    t.search += std::chrono::duration<double>(Clock::now() - t1).count();
    t.searchCpu += ProcessCpu() - c0;
  }
  Report(state, services, t);
}
BENCHMARK(BM_ColdSearchAgainstPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
