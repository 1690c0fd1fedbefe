// Mirlento's whole report of a summary list of 10,000 services (each line
// parsed, every field and the concept columns, the totals), against writing
// the finished file's bytes straight to disk (temporary file, fsync, rename,
// as the report's own save).  "x_raw" is the report's time over the raw
// write's, both by the wall clock in the same iterations; "peak_MiB" the
// whole process's resident peak.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "apps/report_generators/excel_file/excel_file.h"
#include "apps/report_generators/mirlento/logic/report_sheet.h"
#include "bench/bench_scratch.h"
#include "core/files/os_file.h"
#include "suite_data/service_line.h"

namespace {

constexpr int kServices = 10000;

std::vector<std::string> SummaryList() {
  std::vector<std::string> list = {"20101018175245\t20101001000000\t20101031235959\t\t\t\t10000"};
  for (int i = 0; i < kServices; ++i) {
    ServiceRecord r;
    r.Numero = "20101018" + std::to_string(100 + i % 900);
    r.Empresa = "Aseguradora " + std::to_string(i % 7);
    r.Patente = "ABC" + std::to_string(i % 1000);
    r.Ubicacion = "Av. Principal 1234";
    r.HoraInicio = DateTime::FromParts(2010, 10, 1 + i % 30, 8, i % 60, 0);
    r.HoraPasadoMovil = DateTime::FromParts(2010, 10, 1 + i % 30, 8, 10 + i % 60, 0);
    r.HoraLlegada = DateTime::FromParts(2010, 10, 1 + i % 30, 9, i % 60, 0);
    r.HoraFinal = DateTime::FromParts(2010, 10, 1 + i % 30, 10, i % 60, 0);
    r.FinalPrecioMovidaUrbana = "120.5";
    r.FinalPrecioHAdicionalDemora = "10";
    r.FinalHsAdicionalDemora = "1.5";
    r.FinalPrecioTotal = std::to_string(100 + i % 50) + ".25";
    r.Observaciones = "Servicio.Grua: 150\r\nGasto.Peaje: " + std::to_string(i % 20) + "\r\nChofer: Juan\r\n";
    list.push_back(ModOstrevo::ServiceToLine(r));
  }
  return list;
}

void BM_MirlentoReport(benchmark::State& state) {
  const std::vector<std::string> list = SummaryList();
  std::vector<int> fields;
  for (int f = 1; f <= 46; ++f) fields.push_back(f);
  struct Count : mirlento::CellSink {
    long cells = 0;
    void Put(const mirlento::ReportCell&) override { ++cells; }
  } count;
  mirlento::BuildSheet(list, fields, count);
  const long cells = count.cells;
  ExcelFile xls;
  const std::string folder = bench::ScratchFolder() + "/";
  mirlento::ReportResult first = mirlento::GenerateReportFile(xls, folder, list, fields);
  std::string bytes;
  osfile::ReadAll(first.path, bytes);
  using Clock = std::chrono::steady_clock;
  Clock::duration report{}, raw{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(mirlento::GenerateReportFile(xls, folder, list, fields));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(osfile::WriteAtomic(folder + "raw.xls", bytes));
    auto t2 = Clock::now();
    report += t1 - t0;
    raw += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  const double w = std::chrono::duration<double>(report).count(),
               r = std::chrono::duration<double>(raw).count();
  state.counters["report_ms"] = w * 1000 / n;
  state.counters["raw_ms"] = r * 1000 / n;
  state.counters["cells/s"] = w > 0 ? static_cast<double>(cells) * n / w : 0;
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["x_raw"] = r > 0 ? w / r : 0;
  state.counters["peak_MiB"] = bench::PeakMiB();  // the whole process's
}
BENCHMARK(BM_MirlentoReport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
