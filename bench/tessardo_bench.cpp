// Tessardo's rewrite of Travesol.ini, its whole load and save as the
// command line runs them, on a file holding one 50 MB line (a list another
// program keeps there), against reading and writing the same bytes with no
// parsing (the read alone is printed beside it).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QLineEdit>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/config_editor/editor/wn_configurador.h"
#include "bench/bench_scratch.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/ini/adds_ini.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/process/program_start.h"

namespace {

constexpr size_t kLongLine = 50'000'000;

struct Fixture {
  std::string folder, ini, bytes;
  std::unique_ptr<wnConfigurador> window;

  Fixture() {
    folder = bench::ScratchFolder() + "/tessardo";
    std::filesystem::create_directories(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ini = folder + "/Travesol.ini";
    bytes = "[Abonados]\r\nLista=" + std::string(kLongLine, 'x') + "\r\n[Colores]\r\n1=Rojo\r\n";
    osfile::WriteAtomic(ini, bytes);
    static int argc = 1;
    static char name[] = "tessardo_bench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    AddsIni::SetProgramKind(AddsIni::ProgramKind::Tessardo);
    static const bool started = ui::PrepareProgramStart(argc, argv);
    if (!started) std::abort();
    static QApplication app(argc, argv);
    Adds::InstallShared();
    wnConfigurador::SetProgramFolderText(ospath::SuiteForm(folder));
    window = std::make_unique<wnConfigurador>();
    // The first rewrite adds the editor's keys; from then on each rewrite
    // changes one value, so every save writes the whole file.
    Rewrite(0);
  }

  void Rewrite(int iteration) {
    window->LoadAll();
    window->General_Nombre->setText(iteration % 2 ? "Norte" : "Sur");
    window->SaveConfig();
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void BM_TessardoRewriteAgainstRaw(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Fixture& f = Data();
  Clock::duration read{}, readWrite{}, rewrite{};
  int i = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::string content;
    osfile::ReadAll(f.ini, content);
    benchmark::DoNotOptimize(content.data());
    auto t1 = Clock::now();
    osfile::WriteAtomic(f.ini, content);
    auto t2 = Clock::now();
    f.Rewrite(++i);
    auto t3 = Clock::now();
    read += t1 - t0;
    readWrite += t2 - t0;
    rewrite += t3 - t2;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["raw_read_ms"] = Ms(read) / n;
  state.counters["raw_read_write_ms"] = Ms(readWrite) / n;
  state.counters["rewrite_ms"] = Ms(rewrite) / n;
  state.counters["rewrite_over_raw_read_write"] = Ms(readWrite) > 0 ? Ms(rewrite) / Ms(readWrite) : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_TessardoRewriteAgainstRaw)->Unit(benchmark::kMillisecond);

}  // namespace
