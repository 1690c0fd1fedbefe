// The shell's copy and move of many files against plain copies of the
// same files, every side timed by the wall clock in the same iterations:
//  - BM_MaskCopyAgainstPlainCopy/n: "*" of a folder of n files, one in
//    ten a twin of another (another case), copied into an empty folder,
//    against copying each file and writing it to the disk;
//    "shell_over_plain" stays flat as n grows where the step costs about
//    as many steps as files;
//  - BM_MaskCopyOverTheSameFilesAgainstPlain/n: the same copy into a
//    folder that holds every name already (each replaced), against
//    copying each file over its namesake;
//  - BM_FolderMoveOntoItsFolderAgainstPlain/n: the folder moved onto a
//    folder of its name that is there (each file copied, then deleted),
//    against copying each file and removing the folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_scratch.h"
#include "core/shell/adds_shell.h"

namespace fs = std::filesystem;

namespace {

// A folder of n small files, one in ten a twin of the one before it.
void MakeFolder(const std::string& dir, int n) {
  fs::create_directories(dir);
  for (int i = 0; i < n; ++i) {
    const std::string name = (i % 10 == 9 ? "ARCHIVO" : "archivo") + std::to_string(i - i % 10 / 9) + ".tti";
    std::ofstream(dir + "/" + name, std::ios::binary) << std::string(512, static_cast<char>('a' + i % 26));
  }
}

// Each file copied and written to the disk (as the shell's copy writes
// it) under its own name.
void PlainCopy(const std::string& from, const std::string& to) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) {
    const fs::path dst = fs::path(to) / e.path().filename();
    fs::copy_file(e.path(), dst, fs::copy_options::overwrite_existing);
    if (const int fd = ::open(dst.c_str(), O_WRONLY | O_CLOEXEC); fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
}

// The shell's copy of "<root>/src/*" into "<root>/b", with no questions.
bool ShellMaskCopy(const std::string& root) {
  return AddsShell::File_Operacion(AddsShell::kCopy, AddsShell::kNoConfirmation, root + "/src/*",
                                   root + "/b");
}

// The two sides' times over the iterations.
struct Sides {
  std::chrono::steady_clock::duration plain{}, shell{};
  // Times the plain side, then the shell's, which answers whether it
  // succeeded.
  template <class Plain, class Shell>
  void Time(benchmark::State& state, Plain plain_side, Shell shell_side) {
    const auto t0 = std::chrono::steady_clock::now();
    plain_side();
    const auto t1 = std::chrono::steady_clock::now();
    const bool ok = shell_side();
    const auto t2 = std::chrono::steady_clock::now();
    if (!ok) state.SkipWithError("the shell's operation failed");
    plain += t1 - t0;
    shell += t2 - t1;
  }
  void Report(benchmark::State& state) const { bench::ReportAgainst(state, "plain", plain, "shell", shell); }
};

void BM_MaskCopyAgainstPlainCopy(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string root = bench::ScratchFolder() + "/mask" + std::to_string(n);
  MakeFolder(root + "/src", n);
  Sides sides;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root + "/a");
    fs::remove_all(root + "/b");
    fs::create_directories(root + "/b");
    state.ResumeTiming();
    sides.Time(
        state, [&] { PlainCopy(root + "/src", root + "/a"); }, [&] { return ShellMaskCopy(root); });
  }
  sides.Report(state);
}
BENCHMARK(BM_MaskCopyAgainstPlainCopy)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_MaskCopyOverTheSameFilesAgainstPlain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string root = bench::ScratchFolder() + "/over" + std::to_string(n);
  MakeFolder(root + "/src", n);
  PlainCopy(root + "/src", root + "/a");
  PlainCopy(root + "/src", root + "/b");
  Sides sides;
  for (auto _ : state) {
    sides.Time(
        state, [&] { PlainCopy(root + "/src", root + "/a"); }, [&] { return ShellMaskCopy(root); });
  }
  sides.Report(state);
}
BENCHMARK(BM_MaskCopyOverTheSameFilesAgainstPlain)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

void BM_FolderMoveOntoItsFolderAgainstPlain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string root = bench::ScratchFolder() + "/move" + std::to_string(n);
  Sides sides;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root);
    MakeFolder(root + "/a/t", n);
    MakeFolder(root + "/b/t", n);
    fs::create_directories(root + "/da/t");
    fs::create_directories(root + "/db/t");
    state.ResumeTiming();
    sides.Time(
        state,
        [&] {
          PlainCopy(root + "/a/t", root + "/da/t");
          fs::remove_all(root + "/a/t");
        },
        [&] {
          return AddsShell::File_Operacion(AddsShell::kMove, AddsShell::kNoConfirmation, root + "/b/t",
                                           root + "/db");
        });
  }
  sides.Report(state);
}
BENCHMARK(BM_FolderMoveOntoItsFolderAgainstPlain)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
