// The start of the two company report programs on a year's summary list
// (OSTREVO_BENCH_SERVICES lines, 55,173 by default): each program's window
// built and loaded as its start loads it (the list read and shown, the
// labels filled, the report written), on the offscreen platform, so nothing
// reaches a screen.  The baseline is the floor of that work, timed by the
// wall clock in the same iterations: a bare window of the program's size
// shown, the list read whole and the program's report bytes written whole.
// "x_floor" is each start's time over its floor; the memory figures are the
// whole process's resident peak during each step (everything resident
// before it included), and the run's peak.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/report_generators/to_calvaro/calvaro_window.h"
#include "apps/report_generators/to_dunesca/dunesca_window.h"
#include "bench/bench_scratch.h"
#include "core/base/event_pump.h"
#include "core/files/os_file.h"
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

// The process's resident peak since the last reset, in MiB.
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Fixture {
  std::string folder;  // the programs' own folder, suite form
  const std::string list = "ABCDEFGH.lst";
  std::string listPath, floorOut;  // suite paths
  Fixture() {
    const std::string native = bench::ScratchFolder() + "/Cias";
    std::filesystem::create_directories(native);
    std::ofstream(native + "/" + list, std::ios::binary) << YearList(Services());
    folder = ospath::SuiteForm(native);
    listPath = folder + "\\" + list;
    floorOut = ospath::SuiteForm(bench::ScratchFolder() + "/floor.out");
    Adds::InstallShared();
    ui::UseFormFont();
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

// What one start gave: its time, the size of its window and its report.
struct Started {
  double seconds = 0;
  QSize size;
  std::string report;  // the bytes it wrote
};

// One program's start, window and all.  `peak` keeps the highest resident
// peak of the process seen during a start.
template <class Window>
Started Start(const char* name, AddsIni::ProgramKind kind, double& peak) {
  Fixture& f = Data();
  AddsIni::SetProgramKind(kind);
  ui::MessageScript boxes;  // a box would wait for an answer: none is expected
  ResetPeak();
  Started out;
  const auto t0 = Clock::now();
  {
    auto w = std::make_unique<Window>(CompanyReportWindow::Program{name, f.folder, f.list});
    if (!w->Load() || !boxes.shown().empty() || w->ReportFile().empty()) std::abort();
    out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    peak = std::max(peak, PeakMiB());  // before the bench reads the report back
    out.size = w->size();
    if (osfile::ReadAll(w->WorkFolder() + w->ReportFile(), out.report) != osfile::ReadStatus::Ok)
      std::abort();
  }
  return out;
}

// The floor of a start: a bare window of its size shown and painted, the
// list read whole, the report's bytes written whole; its time in seconds.
double Floor(const Started& start, double& peak) {
  Fixture& f = Data();
  ResetPeak();
  const auto t0 = Clock::now();
  {
    QWidget window;
    window.resize(start.size);
    window.show();
    pump::ProcessEvents();
    pump::ProcessEvents();
    std::string list;
    if (osfile::ReadAll(f.listPath, list) != osfile::ReadStatus::Ok || list.empty()) std::abort();
    if (!osfile::WriteAtomic(f.floorOut, start.report)) std::abort();
  }
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  peak = std::max(peak, PeakMiB());
  return s;
}

void BM_ReportProgramsStartAgainstFloor(benchmark::State& state) {
  Data();
  double calvaro = 0, dunesca = 0, calvaroFloor = 0, dunescaFloor = 0;
  double calvaroPeak = 0, dunescaPeak = 0, floorPeak = 0;
  for (auto _ : state) {
    const Started d = Start<dunesca::wnPrincipal>("ToDunesca", AddsIni::ProgramKind::ToDunesca, dunescaPeak);
    dunescaFloor += Floor(d, floorPeak);
    dunesca += d.seconds;
    const Started c = Start<calvaro::wnPrincipal>("ToCalvaro", AddsIni::ProgramKind::ToCalvaro, calvaroPeak);
    calvaroFloor += Floor(c, floorPeak);
    calvaro += c.seconds;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["services"] = Services();
  state.counters["calvaro_s"] = calvaro / n;
  state.counters["calvaro_floor_s"] = calvaroFloor / n;
  state.counters["calvaro_x_floor"] = calvaroFloor > 0 ? calvaro / calvaroFloor : 0;
  state.counters["dunesca_s"] = dunesca / n;
  state.counters["dunesca_floor_s"] = dunescaFloor / n;
  state.counters["dunesca_x_floor"] = dunescaFloor > 0 ? dunesca / dunescaFloor : 0;
  state.counters["calvaro_peak_MiB"] = calvaroPeak;
  state.counters["dunesca_peak_MiB"] = dunescaPeak;
  state.counters["floor_peak_MiB"] = floorPeak;
  // Each step's peak starts from a reset, which the kernel's own record of
  // the process's peak follows too: the run's peak is the highest of them.
  state.counters["run_peak_MiB"] = std::max({calvaroPeak, dunescaPeak, floorPeak});
}
BENCHMARK(BM_ReportProgramsStartAgainstFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
