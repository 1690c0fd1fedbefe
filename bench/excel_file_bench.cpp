// Writing a report-sized worksheet (10,000 service rows of twelve cells, as
// the company reports write them) through ExcelFile, against writing the
// same bytes straight to disk.  "x_raw" is the writer's time over the raw
// write's, both measured in the same iterations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "apps/report_generators/excel_file/excel_file.h"
#include "bench/bench_scratch.h"
#include "core/os_file.h"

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
    writer += Clock::now() - t0;
    state.PauseTiming();
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(osfile::WriteAtomic(rawPath, bytes));
    raw += Clock::now() - t1;
    state.ResumeTiming();
  }
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["x_raw"] =
      std::chrono::duration<double>(writer).count() / std::chrono::duration<double>(raw).count();
}
BENCHMARK(BM_ExcelFileReport)->Unit(benchmark::kMillisecond);

// The baseline alone: the finished report's bytes written the same way.
void BM_RawReportBytes(benchmark::State& state) {
  const std::string path = bench::ScratchFolder() + "/report.xls";
  ExcelFile x;
  long cells = WriteReport(x, path);
  std::string bytes;
  osfile::ReadAll(path, bytes);
  for (auto _ : state)
    benchmark::DoNotOptimize(osfile::WriteAtomic(bench::ScratchFolder() + "/raw.xls", bytes));
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RawReportBytes)->Unit(benchmark::kMillisecond);

}  // namespace
