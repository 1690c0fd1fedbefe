// The configuration restore of an archive of many small settings files
// against writing the same files plainly (no temporary file, no sync),
// measured in the same iteration.  A restore that resolved each name by
// listing the folder grew with the square of the count (minutes for a
// few thousand files); the ratio should stay within a small factor from
// 1,000 files to the 10,000 a restore takes.
#include <benchmark/benchmark.h>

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

// An archive of `count` files, made by the backup's own zip, and a suite
// folder for each side.
struct Archive {
  std::string zip, restored, written;  // native
  explicit Archive(int count) {
    const std::string base = bench::ScratchFolder() + "/" + std::to_string(count);
    const std::string source = base + "/origen";
    restored = base + "/restaurada";
    written = base + "/escrita";
    for (const auto& d : {source, restored, written}) fs::create_directories(d);
    for (int i = 0; i < count; ++i) osfile::WriteAtomic(source + "/" + Name(i), Content(i));
    zip = base + "/configuracion.zip";
    updates::ZipTool::Add(ospath::SuiteForm(zip), ospath::SuiteForm(source), {"*.ini"});
  }
};

void BM_RestoreAgainstPlainWrite(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Archive a(count);
  using Clock = std::chrono::steady_clock;
  Clock::duration plain{}, restore{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) std::ofstream(a.written + "/" + Name(i), std::ios::binary) << Content(i);
    const auto t1 = Clock::now();
    std::string message;
    std::vector<std::string> refused;
    const bool ok = updates::ZipTool::Extract(ospath::SuiteForm(a.zip), ospath::SuiteForm(a.restored),
                                              {"*.ini"}, message, refused);
    const auto t2 = Clock::now();
    if (!ok) state.SkipWithError(message.c_str());
    plain += t1 - t0;
    restore += t2 - t1;
  }
  bench::ReportAgainst(state, "plain", plain, "restore", restore);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_RestoreAgainstPlainWrite)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
