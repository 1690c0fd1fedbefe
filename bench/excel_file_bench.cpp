// Writing a report-sized worksheet (10,000 service rows of twelve cells, as
// the company reports write them) through ExcelFile, against writing the
// same bytes straight to disk (a temporary file, fsync, rename, as the
// writer's CloseFile does).  "x_raw" is the writer's time over the raw
// write's, both by the wall clock in the same iterations; "cells/s" is per
// wall-clock second of the writer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "apps/report_generators/excel_file/excel_file.h"
#include "bench/bench_scratch.h"
#include "core/files/os_file.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 12;

// One report: a heading row, then per service four texts, two integers
// and six amounts.  Returns the number of cells.
long WriteReport(ExcelFile& x, const std::string& path) {
  long cells = 0;
  x.CreateFile(path);
  for (int c = 1; c <= kColumns; ++c, ++cells)
    x.WriteValue(2, 128, 3, 0, 1, c, "Columna " + std::to_string(c));
  for (int r = 2; r <= kRows + 1; ++r) {
    x.WriteValue(2, 0, 1, 0, r, 1, "20101018" + std::to_string(100 + r % 900));
    x.WriteValue(2, 0, 1, 0, r, 2, "ASISTENCIA EN RUTA");
    x.WriteValue(2, 0, 1, 0, r, 3, "ABC" + std::to_string(r % 1000));
    x.WriteValue(2, 0, 1, 0, r, 4, "Av. Principal 1234, Localidad");
    x.WriteValue(0, 0, 3, 0, r, 5, r);
    x.WriteValue(0, 0, 3, 0, r, 6, r % 60);
    for (int c = 7; c <= kColumns; ++c) x.WriteValue(1, 0, 3, 0, r, c, r * 1.25 + c, 4);
    cells += kColumns;
  }
  x.CloseFile();
  return cells;
}

// Both sides in every iteration, each timed by the wall clock (the fsync
// of the writer's CloseFile and of the raw write counted alike), so the
// rate and the ratio compare the same machine state.
void BM_ExcelFileReport(benchmark::State& state) {
  const std::string path = bench::ScratchFolder() + "/report.xls";
  const std::string rawPath = bench::ScratchFolder() + "/raw.xls";
  ExcelFile x;
  long cells = WriteReport(x, path);
  std::string bytes;
  osfile::ReadAll(path, bytes);
  using Clock = std::chrono::steady_clock;
  Clock::duration writer{}, raw{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(WriteReport(x, path));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(osfile::WriteAtomic(rawPath, bytes));
    auto t2 = Clock::now();
    writer += t1 - t0;
    raw += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  const double w = std::chrono::duration<double>(writer).count(),
               r = std::chrono::duration<double>(raw).count();
  state.counters["writer_ms"] = w * 1000 / n;
  state.counters["raw_ms"] = r * 1000 / n;
  state.counters["cells/s"] = w > 0 ? static_cast<double>(cells) * n / w : 0;
  state.counters["raw_cells/s"] = r > 0 ? static_cast<double>(cells) * n / r : 0;
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["x_raw"] = r > 0 ? w / r : 0;
}
BENCHMARK(BM_ExcelFileReport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
