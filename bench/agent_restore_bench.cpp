// The configuration restore of an archive of many small settings files
// over a suite folder that already holds them, against writing the same
// files plainly (no temporary file, no sync), measured in the same
// iteration.  The folder spells the agent's settings file as the agent
// names it ("Quorvin.ini"), in capitals ("QUORVIN.INI", found only by a
// look without regard to case) or has none: a restore that looked for that
// file again for each restored file listed the whole folder each time
// where the exact name is missing, and grew with the square of the count.
// The ratio should stay within a small factor from 1,000 files to the
// 10,000 a restore takes, whatever the spelling.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/network_agent/updates/zip_tool.h"
#include "bench/bench_scratch.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"

namespace {

namespace fs = std::filesystem;

std::string Content(int i) { return "[S]\r\nk=" + std::to_string(i) + "\r\n"; }
std::string Name(int i) { return "f" + std::to_string(100000 + i) + ".ini"; }

// How the suite folder spells its settings file.
const char* const kSpellings[] = {"Quorvin.ini", "QUORVIN.INI", ""};

// An archive of `count` files, made by the backup's own zip, and a suite
// folder for each side, both holding every file already.
struct Archive {
  std::string zip, restored, written;  // native
  Archive(int count, const std::string& settings) {
    const std::string base =
        bench::ScratchFolder() + "/" + std::to_string(count) + "-" + (settings.empty() ? "none" : settings);
    const std::string source = base + "/origen";
    restored = base + "/restaurada";
    written = base + "/escrita";
    for (const auto& d : {source, restored, written}) fs::create_directories(d);
    for (int i = 0; i < count; ++i) {
      osfile::WriteAtomic(source + "/" + Name(i), Content(i));
      for (const auto& d : {restored, written}) std::ofstream(d + "/" + Name(i), std::ios::binary) << "viejo";
    }
    if (!settings.empty())
      std::ofstream(restored + "/" + settings, std::ios::binary) << "[PCs]\r\nPC1=servidor\r\n";
    zip = base + "/configuracion.zip";
    updates::ZipTool::Add(ospath::SuiteForm(zip), ospath::SuiteForm(source), {"*.ini"});
  }
};

// The CPU time this process has used.
std::chrono::nanoseconds ProcessCpu() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

void BM_RestoreOverExistingFilesAgainstPlainWrite(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string settings = kSpellings[state.range(1)];
  state.SetLabel(settings.empty() ? "no settings file" : settings);
  const Archive a(count, settings);
  using Clock = std::chrono::steady_clock;
  Clock::duration plain{}, restore{};
  std::chrono::nanoseconds plainCpu{}, restoreCpu{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const auto c0 = ProcessCpu();
    for (int i = 0; i < count; ++i) std::ofstream(a.written + "/" + Name(i), std::ios::binary) << Content(i);
    const auto t1 = Clock::now();
    const auto c1 = ProcessCpu();
    std::string message;
    std::vector<std::string> refused;
    const bool ok = updates::ZipTool::Extract(ospath::SuiteForm(a.zip), ospath::SuiteForm(a.restored),
                                              {"*.ini"}, message, refused);
    const auto t2 = Clock::now();
    const auto c2 = ProcessCpu();
    if (!ok) state.SkipWithError(message.c_str());
    plain += t1 - t0;
    restore += t2 - t1;
    plainCpu += c1 - c0;
    restoreCpu += c2 - c1;
  }
  bench::ReportAgainst(state, "plain", plain, "restore", restore);
  const double n = static_cast<double>(state.iterations());
  state.counters["plain_cpu_ms"] = std::chrono::duration<double, std::milli>(plainCpu).count() / n;
  state.counters["restore_cpu_ms"] = std::chrono::duration<double, std::milli>(restoreCpu).count() / n;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_RestoreOverExistingFilesAgainstPlainWrite)
    ->ArgsProduct({{1000, 10000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
