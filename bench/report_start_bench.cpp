// The start of the two company report programs on a year's summary list
// (OSTREVO_BENCH_SERVICES lines, 55,173 by default): each program's window
// built and loaded as its start loads it (the list read and shown, the
// labels filled, the report written), on the offscreen platform, so nothing
// reaches a screen.  ToDunesca's start on the same list is the baseline,
// timed by the wall clock in the same iterations; "x_dunesca" is ToCalvaro's
// time over it, and the memory each start added at its peak is reported.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/report_generators/to_calvaro/calvaro_window.h"
#include "apps/report_generators/to_dunesca/dunesca_window.h"
#include "bench/bench_scratch.h"
#include "core/files/os_path.h"
#include "core/ini/adds_ini.h"
#include "suite_data/service_line.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/forms/form.h"

namespace {

using Clock = std::chrono::steady_clock;

int Services() {
  const char* v = std::getenv("OSTREVO_BENCH_SERVICES");
  return v && std::atoi(v) > 0 ? std::atoi(v) : 55173;
}

// A year of services as Pellamar's search writes them for a company.
std::string YearList(int count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int day = i * 365 / count;
    const DateTime start = DateTime::FromParts(2011, 1, 1 + day, 8 + i % 12, i % 60, 0);
    ServiceRecord r;
    r.Numero = AddsCore::Var_DateToString(start).substr(0, 8) + std::to_string(100 + i % 900);
    r.Empresa = "CALVARO";
    r.CodAutorizacion = "AB" + std::to_string(100000 + i) + "/0" + std::to_string(1 + i % 9);
    r.Denunciante = "Cliente " + std::to_string(i);
    r.Telefono = "600" + std::to_string(100000 + i);
    r.Patente = std::to_string(1000 + i % 9000) + " BCD";
    r.Titular = "Titular del vehiculo " + std::to_string(i);
    r.Vehiculo = "Seat Leon";
    r.Color = "Gris";
    r.Ubicacion = "Km " + std::to_string(i % 500) + " A-4 sentido Madrid";
    r.Localidad = "Valdemoro";
    r.Destino = "Taller Ruiz";
    r.Desperfecto = "No arranca";
    r.TipoServicioInicial = "Asistencia";
    r.TipoServicioFinal = "Remolque en Zona";
    r.Movil = "M-0" + std::to_string(i % 9);
    r.HoraInicio = start;
    r.HoraLlegada = DateTime(start.serial + 0.02);
    r.HoraFinal = DateTime(start.serial + 0.05);
    r.Historico = "Llamada\r\nMovil asignado\r\nLlegada";
    r.FinalPrecioMovidaUrbana = "45,5";
    r.FinalPrecioPeajes = "3,2";
    r.FinalPrecioTotal = std::to_string(40 + i % 60) + ",7";
    r.Observaciones = "Espera en la gasolinera\r\nDemora: 15\r\nGasto.Peaje: 3,2\r\nChofer: CH-07\r\n";
    lines.push_back(ModOstrevo::ServiceToLine(r));
  }
  return ModOstrevo::SummaryListText(DateTime::FromParts(2012, 1, 2, 9, 30), DateTime::FromParts(2011, 1, 1),
                                     DateTime::FromParts(2011, 12, 31, 23, 59, 59), "CALVARO", "", "", lines);
}

// Resident memory now and its peak since the last reset, in MiB.
double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Fixture {
  std::string folder;  // the programs' own folder, suite form
  const std::string list = "ABCDEFGH.lst";
  Fixture() {
    const std::string native = bench::ScratchFolder() + "/Cias";
    std::filesystem::create_directories(native);
    std::ofstream(native + "/" + list, std::ios::binary) << YearList(Services());
    folder = ospath::SuiteForm(native);
    Adds::InstallShared();
    ui::UseFormFont();
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

// One program's start, window and all; its time in seconds.
template <class Window>
double Start(const char* name, AddsIni::ProgramKind kind, double& peak) {
  Fixture& f = Data();
  AddsIni::SetProgramKind(kind);
  ui::MessageScript boxes;  // a box would wait for an answer: none is expected
  ResetPeak();
  const double before = StatusMiB("VmRSS:");
  const auto t0 = Clock::now();
  double s = 0;
  {
    auto w = std::make_unique<Window>(CompanyReportWindow::Program{name, f.folder, f.list});
    if (!w->Load() || !boxes.shown().empty()) std::abort();
    s = std::chrono::duration<double>(Clock::now() - t0).count();
  }
  // What the start added to the memory the program held before it.
  peak = std::max(peak, StatusMiB("VmHWM:") - before);
  return s;
}

void BM_ReportProgramsStart(benchmark::State& state) {
  Data();
  double calvaro = 0, dunesca = 0, calvaroPeak = 0, dunescaPeak = 0;
  for (auto _ : state) {
    dunesca += Start<dunesca::wnPrincipal>("ToDunesca", AddsIni::ProgramKind::ToDunesca, dunescaPeak);
    calvaro += Start<calvaro::wnPrincipal>("ToCalvaro", AddsIni::ProgramKind::ToCalvaro, calvaroPeak);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["services"] = Services();
  state.counters["calvaro_s"] = calvaro / n;
  state.counters["dunesca_s"] = dunesca / n;
  state.counters["x_dunesca"] = dunesca > 0 ? calvaro / dunesca : 0;
  state.counters["calvaro_peak_MiB"] = calvaroPeak;
  state.counters["dunesca_peak_MiB"] = dunescaPeak;
}
BENCHMARK(BM_ReportProgramsStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// The application lives in main, so it goes before Qt's own statics (its
// input devices among them), which a function-local static outlived.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("XDG_CONFIG_HOME", (bench::ScratchFolder() + "/config").c_str(), 1);
  QApplication app(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
