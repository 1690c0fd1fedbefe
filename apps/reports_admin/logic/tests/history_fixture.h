#pragma once
// What the tests of the history search share: a scratch history in which
// services stand as the dispatch programs write them (day-file lines and
// service files), the search over it, and what it found as texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "apps/reports_admin/logic/history_search.h"
#include "core/files/adds_filedb.h"
#include "suite_data/service_line.h"
#include "suite_data/suite_config.h"
#include "test_support/suite/config_snapshot.h"
#include "test_support/temp_dir.h"

namespace pellamar {

struct Svc {
  std::string numero, empresa, patente, cod, movil, chofer, destino, total;
  bool priced = true;
};

inline std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class HistoryFixture : public TempDirTest {
 protected:
  ConfigSnapshot config_;
  void SetUp() override {
    TempDirTest::SetUp();
    history_ = Path("Historico") + "/";
    ModOstrevo::BaseFolder = Path("") + "/";
    ModOstrevo::HistoryFolder = history_;
  }
  std::string MonthDir(int y, int m) const { return history_ + std::to_string(y) + "-" + Two(m) + "/"; }
  // A day file as the search names it.
  std::string DayFileName(int y, int m, int d) const { return MonthFolder(history_, y, m) + Two(d) + ".dbs"; }

  // A day-file line as the dispatch programs write it: an unpriced one
  // carries the total "0" and no radius option; a price assignment sets it.
  static std::string LineOf(const Svc& s) {
    ServiceRecord r;
    r.Numero = s.numero;
    r.Empresa = s.empresa;
    r.Patente = s.patente;
    r.CodAutorizacion = s.cod;
    r.Movil = s.movil;
    r.Destino = s.destino;
    r.Observaciones = s.chofer.empty() ? "" : "Chofer: " + s.chofer + "\r\n";
    r.FinalPrecioTotal = s.total;
    if (s.priced) r.FinalRadioCobertura = "1";
    return ModOstrevo::ServiceToLine(r);
  }

  void DayFile(int y, int m, int d, const std::vector<Svc>& services) {
    FileDBTable t;
    for (size_t i = 0; i < services.size(); ++i) {
      t.Set(i, 0, std::to_string(i));
      t.Set(i, 1, LineOf(services[i]));
    }
    std::filesystem::create_directories(MonthDir(y, m));
    ASSERT_TRUE(AddsFileDB::FileDB_Grabar(MonthDir(y, m) + Two(d) + ".dbs", t));
  }

  void ServiceFile(int y, int m, int d, const std::string& name, const Svc& s) {
    const std::string dir = MonthDir(y, m) + Two(d);
    std::filesystem::create_directories(dir);
    std::string t = "[Cliente]\r\nNombre=" + s.empresa + "\r\nCodigo de Autorizacion=" + s.cod +
                    "\r\n[Vehiculo]\r\nPatente=" + s.patente + "\r\n[Servicio]\r\nNumero=" + s.numero +
                    "\r\nDestino=" + s.destino + "\r\n[Evento]\r\nMovil Asignado=" + s.movil +
                    "\r\n[Finalizado]\r\nTipo de Servicio=Remolque\r\n";
    if (s.priced) t += "Precio Total=" + s.total + "\r\n";
    if (!s.chofer.empty()) t += "Comentario=Chofer: " + s.chofer + "/&&/\r\n";
    std::ofstream(dir + "/" + name, std::ios::binary) << t;
  }

  SearchResult Scan(CivilDate a, CivilDate b, PriceFilter price = PriceFilter::All,
                    std::optional<std::string> company = {}, std::optional<std::string> plate = {},
                    std::optional<std::string> mobile = {}) {
    SearchFilters f;
    f.first = a;
    f.last = b;
    f.price = price;
    f.company = company;
    f.plate = plate;
    f.mobile = mobile;
    return ScanHistory(history_, f);
  }

  static std::vector<std::string> Numbers(const SearchResult& r) {
    std::vector<std::string> out;
    for (const auto& l : r.lines) {
      std::string copy = l;
      out.push_back(ModOstrevo::LineToService(copy).Numero);
    }
    return out;
  }

  std::string history_;
};

// The search's lists and problems in one text, to come back from a child
// process: the numbers found, then each problem as "file=description".
inline std::string Told(const SearchResult& r) {
  std::string out;
  for (const std::string& l : r.lines) {
    std::string copy = l;
    out += ModOstrevo::LineToService(copy).Numero + ",";
  }
  out += "|";
  for (const SearchProblem& p : r.problems) out += p.file + "=" + p.description + ";";
  return out;
}

}  // namespace pellamar
