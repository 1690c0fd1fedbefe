// The start of the two company report programs on a year's summary list
// (OSTREVO_BENCH_SERVICES lines, 55,173 by default) and on a month's (a
// twelfth of it): each program's window built and loaded as its start
// loads it (the list read and shown, the labels filled, the report
// written), on the offscreen platform, so nothing reaches a screen.  The
// baseline is the floor of that work, timed by the wall clock in the same
// iterations: a bare window of the program's size shown, the list read
// whole and the program's report bytes written whole.
//
// Every step (a start, a floor) is timed twice.  Cold: the heap that the
// earlier steps freed goes back to the system first, so the step pays for
// every page it touches, as a program that has just started does.  Warm:
// right after, on the pages the steps before it left.  "x_floor" is each
// start's time over its floor's in the same state.  The memory figures are
// the whole process's resident peak during each cold step (what was
// resident before it included), and the run's peak.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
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
#include "ui_helpers/process/program_start.h"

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
    // Three in four in the insurer's form of six digits (a line of the fixed
    // width file each), the others in the firm's form of letters and case.
    r.CodAutorizacion = i % 4 != 3 ? std::to_string(100000 + i) + "-" + std::to_string(i % 10)
                                   : "AB" + std::to_string(100000 + i) + "/0" + std::to_string(1 + i % 9);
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

enum class Heap { Cold, Warm };

// Before a step: a cold one gets back to the system what the earlier steps
// freed; the peak starts again from what is resident now.
void Prepare(Heap heap) {
  if (heap == Heap::Cold) ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

struct Fixture {
  std::string folder;  // the programs' own folder, suite form
  std::string list;
  std::string listPath, floorOut;  // suite paths
  explicit Fixture(int services) : list("L" + std::to_string(services) + ".lst") {
    const std::string native = bench::ScratchFolder() + "/Cias";
    std::filesystem::create_directories(native);
    std::ofstream(native + "/" + list, std::ios::binary) << YearList(services);
    folder = ospath::SuiteForm(native);
    listPath = folder + "\\" + list;
    floorOut = ospath::SuiteForm(bench::ScratchFolder() + "/floor.out");
    Adds::InstallShared();
    ui::UseFormFont();
  }
};

Fixture& Data(int services) {
  static std::map<int, std::unique_ptr<Fixture>> fixtures;
  std::unique_ptr<Fixture>& f = fixtures[services];
  if (!f) f = std::make_unique<Fixture>(services);
  return *f;
}

// What one step gave: its time and resident peak; a start also the size of
// its window and its report.
struct Step {
  double seconds = 0;
  double peak = 0;
  QSize size;
  std::string report;  // the bytes it wrote
};

// One program's start, window and all.
template <class Window>
Step Start(const Fixture& f, const char* name, AddsIni::ProgramKind kind, Heap heap) {
  AddsIni::SetProgramKind(kind);
  ui::MessageScript boxes;  // a box would wait for an answer: none is expected
  Prepare(heap);
  Step out;
  const auto t0 = Clock::now();
  {
    auto w = std::make_unique<Window>(CompanyReportWindow::Program{name, f.folder, f.list});
    if (!w->Load() || !boxes.shown().empty() || w->ReportFile().empty()) std::abort();
    out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    out.peak = bench::PeakMiB();  // before the bench reads the report back
    out.size = w->size();
    if (osfile::ReadAll(w->WorkFolder() + w->ReportFile(), out.report) != osfile::ReadStatus::Ok)
      std::abort();
  }
  return out;
}

// The floor of a start: a bare window of its size shown and painted, the
// list read whole, the report's bytes written whole.
Step Floor(const Fixture& f, const Step& start, Heap heap) {
  Prepare(heap);
  Step out;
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
  out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  out.peak = bench::PeakMiB();
  return out;
}

// The sums of one program's steps over the iterations.
struct Sums {
  double cold = 0, coldFloor = 0, warm = 0, warmFloor = 0, peak = 0, floorPeak = 0;
  void Add(const Step& start, const Step& floor, Heap heap) {
    (heap == Heap::Cold ? cold : warm) += start.seconds;
    (heap == Heap::Cold ? coldFloor : warmFloor) += floor.seconds;
    if (heap == Heap::Cold) {
      peak = std::max(peak, start.peak);
      floorPeak = std::max(floorPeak, floor.peak);
    }
  }
  void Report(benchmark::State& state, const std::string& name, double n) const {
    state.counters[name + "_s"] = warm / n;
    state.counters[name + "_floor_s"] = warmFloor / n;
    state.counters[name + "_x_floor"] = warmFloor > 0 ? warm / warmFloor : 0;
    state.counters[name + "_cold_s"] = cold / n;
    state.counters[name + "_cold_floor_s"] = coldFloor / n;
    state.counters[name + "_cold_x_floor"] = coldFloor > 0 ? cold / coldFloor : 0;
    state.counters[name + "_peak_MiB"] = peak;
    state.counters[name + "_floor_peak_MiB"] = floorPeak;
    state.counters[name + "_x_floor_peak"] = floorPeak > 0 ? peak / floorPeak : 0;
  }
};

void BM_ReportProgramsStartAgainstFloor(benchmark::State& state) {
  const Fixture& f = Data(static_cast<int>(state.range(0)));
  Sums calvaro, dunesca;
  for (auto _ : state) {
    for (Heap heap : {Heap::Cold, Heap::Warm}) {
      const Step d = Start<dunesca::wnPrincipal>(f, "ToDunesca", AddsIni::ProgramKind::ToDunesca, heap);
      dunesca.Add(d, Floor(f, d, heap), heap);
      const Step c = Start<calvaro::wnPrincipal>(f, "ToCalvaro", AddsIni::ProgramKind::ToCalvaro, heap);
      calvaro.Add(c, Floor(f, c, heap), heap);
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["services"] = static_cast<double>(state.range(0));
  calvaro.Report(state, "calvaro", n);
  dunesca.Report(state, "dunesca", n);
  // Each step's peak starts from a reset, which the kernel's own record of
  // the process's peak follows too: the run's peak is the highest of them.
  state.counters["run_peak_MiB"] =
      std::max({calvaro.peak, dunesca.peak, calvaro.floorPeak, dunesca.floorPeak});
}
BENCHMARK(BM_ReportProgramsStartAgainstFloor)
    ->Arg(Services())
    ->Arg(Services() / 12)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

// The application lives in main, so it goes before Qt's own statics (its
// input devices among them), which a function-local static outlived.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("XDG_CONFIG_HOME", (bench::ScratchFolder() + "/config").c_str(), 1);
  if (!ui::PrepareProgramStart(argc, argv)) return 1;
  QApplication app(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
