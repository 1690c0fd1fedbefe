// A month of history as the administration program's search reads it: per
// day, one service file for each service and the day file of service lines.
// "Parse" reads every service file into a record and every day-file line
// through the line codec; "x_raw" is its time over reading the same files'
// bytes with no parsing, both measured in the same iterations.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/adds_core.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "suite_data/service_file.h"
#include "suite_data/service_line.h"
#include "suite_data/suite_config.h"

namespace {

// Parsing the month gives 30 * 80 * 2 = 4800 records, as each service is read once from its own
// file and once from its day's file.
constexpr int kDays = 30;
constexpr int kServicesPerDay = 80;

// Owns a temporary folder tree from construction to destruction. The entries of dayFiles and
// dayFolders at one index belong to the same day, which ParseMonth relies on; files and dayFiles
// hold native paths, dayFolders the suite form.
struct Month {
  Month() {
    // mkdtemp writes the final name over the X's, so it needs this writable buffer.
    std::string tmpl = (std::filesystem::temp_directory_path() / "ostrevo-bench-XXXXXX").string();
    root = ::mkdtemp(tmpl.data());
    ModOstrevo::BaseFolder = ospath::SuiteForm(root) + "\\";
    for (int d = 1; d <= kDays; ++d) {
      char day[8];
      std::snprintf(day, sizeof day, "%02d", d);
      std::string folder = root + "/2011-12/" + day;
      std::filesystem::create_directories(folder);
      std::string dayFile;
      for (int s = 1; s <= kServicesPerDay; ++s) {
        char number[48];
        // The zero padding keeps the date in the first eight characters, which ServiceText cuts
        // out for its times: day 3, service 7 gives "20111203007".
        std::snprintf(number, sizeof number, "201112%s%03d", day, s);
        std::string text = ServiceText(number, s);
        std::string path = folder + "/" + number + ".tti";
        osfile::WriteAtomic(path, text);
        files.push_back(path);
        // The day-file line is made from the record read back, so the service file has to be on
        // disk first.
        ServiceRecord r = ModOstrevo::ReadServiceFile(path, false);
        dayFile += AddsCore::FileDB_Record(number, ModOstrevo::ServiceToLine(r));
      }
      // The day file lies beside the day's folder, not in it, so ParseMonth's listing of the
      // folder doesn't meet it as a service file.
      std::string dayPath = root + "/2011-12/" + day + ".dbs";
      osfile::WriteAtomic(dayPath, dayFile);
      dayFiles.push_back(dayPath);
      dayFolders.push_back(ospath::SuiteForm(folder) + "\\");
    }
  }
  ~Month() {
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  static std::string ServiceText(const std::string& number, int s) {
    std::string t;
    t += "[Cliente]\r\nNombre=Aseguradora " + std::to_string(s % 7) + "\r\nDenunciante=Cliente " +
         std::to_string(s) + "\r\nTelefono=6001234" + std::to_string(s % 100) +
         "\r\nCodigo de Autorizacion=AUT-" + number + "\r\n";
    t += "[Vehiculo]\r\nTitular=Titular " + std::to_string(s) + "\r\nPatente=" + std::to_string(1000 + s) +
         "-BCD\r\nModelo=Seat Leon\r\nColor=Gris\r\n";
    t += "[Servicio]\r\nNumero=" + number + "\r\nUbicacion=Km " + std::to_string(s) +
         " A-4\r\nLocalidad=12|34|Valdemoro\r\nDesperfecto=No arranca\r\nDestino=Taller Ruiz\r\n"
         "Tipo de Servicio Inicial=Asistencia\r\nUsuario Carga=op1\r\nUsuario Fin=op2\r\n";
    // Each time is the date plus six digits: "20111203" and "103000" make "20111203103000".
    t += "[Evento]\r\nHora de Inicio=" + number.substr(0, 8) +
         "103000\r\nHora Llegada=" + number.substr(0, 8) +
         "105000\r\nHora Activacion Inicial=" + number.substr(0, 8) + "103500\r\nMovil Asignado=M-0" +
         std::to_string(s % 9) + "\r\nAntecedentes=Llamada/&&/Movil asignado/&&/Llegada\r\n";
    t += "[Finalizado]\r\nHora Finalizacion=" + number.substr(0, 8) +
         "113000\r\nTipo de Servicio=Remolque en Zona\r\nRadio Cobertura=0\r\nPrecio Movida Urbana=45,5\r\n"
         "Precio Peajes=3,2\r\nPrecio Total=48,7\r\nComentario=Espera en la gasolinera/&&/Demora: 15/&&/"
         "Gasto.Peaje: 3,2/&&/Leido: SI/&&/Odometro.Inicial: 1000/&&/Odometro.Final: 1100/&&/Chofer: "
         "CH-07/&&/\r\n";
    return t;
  }

  std::string root;
  std::vector<std::string> files, dayFiles, dayFolders;
};

const Month& TheMonth() {
  // Built on the first call and shared by both benchmarks, which call this before their loops so
  // that the set-up isn't timed. The folder goes when the program exits.
  static const Month month;
  return month;
}

long ParseMonth(const Month& m) {
  long records = 0;
  for (size_t d = 0; d < m.dayFolders.size(); ++d) {
    std::string folder = m.dayFolders[d];
    for (const auto& e : ospath::ListFolder(ospath::Native(folder))) {
      ServiceRecord r = ModOstrevo::ReadServiceFile(e.name, false, folder);
      benchmark::DoNotOptimize(r.Numero.data());
      ++records;
    }
    // A day file that yields no table adds no records and doesn't stop the run.
    if (auto table = AddsCore::FileDB_Leer(m.dayFiles[d])) {
      for (size_t row = 0; row < table->Rows(); ++row) {
        // Column 0 is the service number and column 1 the line, in the order FileDB_Record was
        // given them.
        std::string line = table->Text(row, 1);
        ServiceRecord r = ModOstrevo::LineToService(line);
        benchmark::DoNotOptimize(r.Numero.data());
        ++records;
      }
    }
  }
  return records;
}

// Takes its paths from the stored lists, so the cost of listing the folders falls on the parse
// side alone.
size_t ReadMonthRaw(const Month& m) {
  size_t bytes = 0;
  std::string content;
  for (const auto& f : m.files) {
    osfile::ReadAll(f, content);
    bytes += content.size();
  }
  for (const auto& f : m.dayFiles) {
    osfile::ReadAll(f, content);
    bytes += content.size();
  }
  return bytes;
}

void BM_ParseMonthOfHistory(benchmark::State& state) {
  const Month& m = TheMonth();
  using Clock = std::chrono::steady_clock;
  Clock::duration parse{}, raw{};
  long records = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    // Assigned, not summed: the count is that of one pass, and the rate counter below multiplies
    // it by the iterations.
    records = ParseMonth(m);
    parse += Clock::now() - t0;
    // The raw read stays out of the benchmark's own time but is still measured by the steady
    // clock.
    state.PauseTiming();
    auto t1 = Clock::now();
    bytes = ReadMonthRaw(m);
    raw += Clock::now() - t1;
    state.ResumeTiming();
  }
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = static_cast<double>(bytes);
  // A ratio of the summed times, so longer iterations weigh more than in a mean of ratios.
  state.counters["x_raw"] =
      std::chrono::duration<double>(parse).count() / std::chrono::duration<double>(raw).count();
}
BENCHMARK(BM_ParseMonthOfHistory)->Unit(benchmark::kMillisecond);

// The baseline alone: the same files read as bytes.
void BM_ReadMonthRaw(benchmark::State& state) {
  const Month& m = TheMonth();
  for (auto _ : state) benchmark::DoNotOptimize(ReadMonthRaw(m));
}
BENCHMARK(BM_ReadMonthRaw)->Unit(benchmark::kMillisecond);

}  // namespace
