/*
 * Writes a sample suite folder: settings, company, driver and vehicle tables, price tables, a
 * report profile and a day-by-day history of invented services. One Writer object holds the target
 * folder, the options and a seeded random generator, and its Run goes through the steps in a fixed
 * order. The history step builds a record per service, then stores it as its own text file or as a
 * line of a day file, counting both for the summary. Literals here are UTF-8 and pass through W
 * once, on their way into a record, table or file.
 */
#include "demo/sample_suite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/files/adds_filedb.h"
#include "core/files/os_file.h"
#include "suite_data/config_defaults.h"
#include "suite_data/price_table.h"
#include "suite_data/service_fields.h"
#include "suite_data/service_line.h"
#include "suite_data/service_record.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

// The position matters: Tables derives each company's code and prices from it. AuthorisationCode
// compares two of these names literally, so renaming one here means renaming it there too.
const std::vector<std::string> kCompanies = {"Dunesca Seguros", "Calvaro Asistencia", "Torvesa",
                                             "Mutua Levante", "Asistencia Norte"};
namespace cd = ModOstrevo::config_defaults;

const std::vector<std::string> kInitialTypes(cd::InitialServiceTypes().begin(),
                                             cd::InitialServiceTypes().end());
const std::vector<std::string> kFinalTypes(cd::FinalServiceTypes().begin(), cd::FinalServiceTypes().end());
const std::vector<std::string> kMobiles = {"Grua 01",   "Grua 02", "Grua 03",
                                           "Taller 04", "Grua 05", "Pesada 06"};
// Kept as UTF-8 and converted where used. Converting twice would spoil the accents, since a lone
// Windows-1252 byte is malformed UTF-8 and turns into "?".
const std::vector<std::string> kDrivers = {"Juan Pérez", "María López", "José Ruiz", "Ana Gómez",
                                           "Luis Martín"};
const std::vector<std::string> kVehicles = {"Seat Ibiza", "Renault Clio", "Ford Focus",     "Peugeot 308",
                                            "Citroën C4", "Iveco Daily",  "Volkswagen Golf"};
const std::vector<std::string> kColours = {"Blanco", "Negro", "Gris", "Rojo", "Azul"};
const std::vector<std::string> kStreets = {"Av. de la Constitución 12", "C/ Mayor 3",  "Autovía A-7 km 214",
                                           "Pol. Ind. El Pino nave 4",  "C/ Colón 45", "Ronda Norte 100"};
const std::vector<std::string> kTowns = {"Valencia", "Sagunto", "Gandía", "Alzira", "Torrent", "Paterna"};
const std::vector<std::string> kFaults = {"No arranca",     "Pinchazo",        "Batería descargada",
                                          "Accidente leve", "Sin combustible", "Avería motor"};
const std::vector<std::string> kCallers = {"Carlos Sanz", "Lucía Navarro", "Pedro Castillo", "Elena Vidal"};

// Ends each line with CR LF, the last one included, so an empty string in the list yields a blank
// line.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Creates the parent folders first, so callers need not. The content is written as given and must
// already be in the suite's bytes.
void Write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  osfile::WriteAtomic(path.string(), content);
}

// All random choices come from the one generator rng_, so adding, removing or moving a draw
// changes every service generated after it, even with the same seed.
class Writer {
 public:
  Writer(std::string root, std::string inFiles, const SampleOptions& o)
      : root_(std::move(root)), inFiles_(std::move(inFiles)), rng_(o.seed), options_(o) {}

  // Configuration goes first because its Write creates the root folder that Tables then saves its
  // .dbs files into. Only History draws random numbers and fills summary_, so changes to the other
  // steps leave the generated services as they were.
  SampleSummary Run() {
    Configuration();
    Tables();
    ReportProfile();
    History();
    return summary_;
  }

 private:
  // The list must not be empty: size() - 1 would wrap to the largest size_t and the index would
  // fall outside. The result refers into the list itself.
  template <class T>
  const T& Pick(const std::vector<T>& v) {
    return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng_)];
  }
  // Both ends are included, and a must not exceed b.
  int Between(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }

  void Configuration() {
    // Joins path and subfolder without adding a separator, so inFiles_ has to end in one, as
    // "C:\Ostrevo\" does.
    auto folder = [&](const cd::DataFolder& f) { return std::string(f.key) + "=" + inFiles_ + f.underRoot; };
    std::vector<std::string> ini = {"[" + std::string(cd::kFoldersSection) + "]",
                                    folder(cd::kPendingFolder),
                                    folder(cd::kInProcessFolder),
                                    std::string(cd::kBaseFolderKey) + "=" + inFiles_,
                                    folder(cd::kHistoryFolder),
                                    folder(cd::kPagingFolder),
                                    "",
                                    "[General]",
                                    "Acceso por usuarios=NO",
                                    "Oculta campo leido=NO",
                                    "Oculta campo odometro=NO",
                                    "Conceptos Servicio 0=",
                                    "Conceptos Servicio 1=Remolque",
                                    "Conceptos Servicio 2=Arranque",
                                    "Conceptos Cobro 0=",
                                    "Conceptos Cobro 1=Efectivo",
                                    "Conceptos Cobro 2=Tarjeta",
                                    "Conceptos Gasto 0=",
                                    "Conceptos Gasto 1=Peaje",
                                    "Conceptos Gasto 2=Combustible",
                                    "",
                                    "[" + std::string(cd::kOperatorSection) + "]"};
    // Keys count from 1 while the list counts from 0: the first type becomes "Servicio Inicial 1".
    for (size_t i = 0; i < kInitialTypes.size(); ++i)
      ini.push_back("Servicio Inicial " + std::to_string(i + 1) + "=" + kInitialTypes[i]);
    for (size_t i = 0; i < kFinalTypes.size(); ++i)
      ini.push_back("Servicio Final " + std::to_string(i + 1) + "=" + kFinalTypes[i]);
    ini.insert(ini.end(), {"", "[Empresa Cliente]", "Nombre=Grúas del Turia", "", "[Abonados]",
                           "Nombre 1=Taxis Ribera", ""});
    // The joined text is converted as a whole, so every piece, inFiles_ included, must still be
    // UTF-8 at this point.
    Write(fs::path(root_) / "Travesol.ini", W(Crlf(ini)));
  }

  void Tables() {
    FileDBTable companies;
    for (size_t i = 0; i < kCompanies.size(); ++i) {
      char code[24];
      // Company codes start at zero and have three digits: the first company is "000", the fifth
      // "004".
      std::snprintf(code, sizeof code, "%03zu", i);
      companies.Set(i, 0, code);
      companies.Set(i, 1, W(kCompanies[i]));
    }
    AddsFileDB::FileDB_Grabar((fs::path(root_) / "Empresas.dbs").string(), companies);

    FileDBTable drivers;
    for (size_t i = 0; i < kDrivers.size(); ++i) {
      // Driver codes, unlike company codes, start at 1 and are not padded.
      drivers.Set(i, 0, std::to_string(i + 1));
      drivers.Set(i, 1, W(kDrivers[i]));
    }
    AddsFileDB::FileDB_Grabar((fs::path(root_) / "Choferes.dbs").string(), drivers);

    std::vector<std::string> mobiles;
    for (size_t i = 0; i < kMobiles.size(); ++i)
      mobiles.insert(mobiles.end(), {"[Movil " + std::to_string(i + 1) + "]", "Nombre=" + kMobiles[i], ""});
    Write(fs::path(root_) / "Moviles.ini", W(Crlf(mobiles)));

    PriceTable(ModOstrevo::kGeneralPriceTable, 60, 1.2);
    // Prices rise with the position so that companies differ: the first gets base 55 and 1.00 per
    // km, the fifth base 75 and 1.40.
    for (size_t i = 0; i < kCompanies.size(); ++i)
      PriceTable(kCompanies[i], 55 + 5 * static_cast<int>(i), 1.0 + 0.1 * i);
  }

  // A report profile of the spreadsheet program, as its user saved it in
  // the named settings of the suite folder (the programs' current folder),
  // so the program offers its report at once.
  void ReportProfile() {
    // Converted here already, which is why the lines below are written without a further W.
    const std::string name = W("Facturación");
    std::vector<std::string> lines = {"[Mirlento - Global]", "Perfil 1=" + name};
    // Item, company, code, number, plate, start, mobile, total, VAT, totals.
    for (int field : {1, 2, 5, 6, 8, 19, 21, 37, 38, 39})
      lines.push_back("Perfil " + name + " - " + std::to_string(field) + "=TRUE");
    Write(fs::path(root_) / "registro.cfg", Crlf(lines));
  }

  // Amounts are written with "." here; the readers take "." or ",".
  static std::string Amount(double v) {
    char buf[32];
    // Two decimals, rounded: 0.96 gives "0.96" and 60 gives "60.00".
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
  }

  // The sample's unit price of a concept inside the urban radius.
  static double UnitPrice(ModOstrevo::PriceConceptId id, int base, double perKm) {
    using C = ModOstrevo::PriceConceptId;
    // There is no default case, so a compiler can warn when a new concept has no price here. Such
    // a concept, like Peajes, would end up at 0.
    switch (id) {
      case C::MovidaUrbana:
        return base;
      case C::KmsAdicionales:
        return perKm;
      case C::KmsAdicionalesCamino:
        return perKm * 0.8;
      case C::AdicionalDemora:
        return 25;
      case C::HorasRescate:
        return 40;
      case C::Peajes:
        break;
    }
    return 0;
  }

  // Switches every concept on, then lists the prices twice, inside and outside the radius, the
  // outside ones at one and a half times. With base 60 and 1.2 per km, MovidaUrbana is 60.00
  // inside and 90.00 outside, KmsAdicionalesCamino 0.96 and 1.44.
  void PriceTable(const std::string& company, int base, double perKm) {
    std::vector<std::string> lines = {"[" + std::string(ModOstrevo::kPriceFlagSection) + "]"};
    for (const ModOstrevo::PriceConcept& c : ModOstrevo::PriceConcepts())
      lines.push_back(std::string(c.flagKey) + "=1");
    lines.push_back("");
    for (const char* section : {ModOstrevo::kPriceInsideSection, ModOstrevo::kPriceOutsideSection}) {
      // The string_view makes this a comparison of characters; two plain char pointers would be
      // compared by address.
      double outside = std::string_view(section) == ModOstrevo::kPriceOutsideSection ? 1.5 : 1.0;
      lines.push_back(std::string("[") + section + "]");
      // A concept without a price key has its flag above but gets no price line.
      for (const ModOstrevo::PriceConcept& c : ModOstrevo::PriceConcepts())
        if (c.priceKey)
          lines.push_back(std::string(c.priceKey) + "=" + Amount(UnitPrice(c.id, base, perKm) * outside));
      lines.push_back("");
    }
    Write(fs::path(root_) / ModOstrevo::PriceTableName(company), W(Crlf(lines)));
  }

  // Each firm hands out its codes in its own form, which its report reads:
  // the insurer Dunesca digits (some short, some with a dash and a check
  // number), Calvaro its product letters, the case number and the step.
  std::string AuthorisationCode(const std::string& company) {
    // The company arrives in Windows-1252, so the literal is converted before comparing.
    if (company == W("Dunesca Seguros")) {
      std::string code = std::to_string(Between(1000, 999999));
      // One code in three carries the check number, as in "4821-37".
      if (Between(0, 2) == 0) code += "-" + std::to_string(Between(10, 99));
      return code;
    }
    if (company == W("Calvaro Asistencia")) {
      const std::string dossier = std::to_string(Between(100000, 999999));
      // One in four has the form "AS 123456", without a step; the others look like "AS123456/03".
      return Between(0, 3) == 0 ? "AS " + dossier : "AS" + dossier + "/0" + std::to_string(Between(1, 9));
    }
    return "AU" + std::to_string(Between(10000, 99999));
  }

  // Builds one service of the given day. The company must be set before the authorisation code,
  // whose form depends on it.
  ServiceRecord Service(int y, int m, int d, int counter) {
    ServiceRecord r;
    int hour = Between(0, 22), minute = Between(0, 59);
    char number[48];
    // Date plus a three-digit counter: the seventh service of 5 March 2024 is "20240305007". The
    // remainder keeps the width fixed, so numbers repeat once a day passes 1000 services.
    std::snprintf(number, sizeof number, "%04d%02d%02d%03d", y, m, d, counter % 1000);
    r.Numero = number;
    r.Empresa = W(Pick(kCompanies));
    r.Denunciante = W(Pick(kCallers));
    r.Telefono = "96" + std::to_string(Between(1000000, 9999999));
    r.CodAutorizacion = AuthorisationCode(r.Empresa);
    r.Vehiculo = W(Pick(kVehicles));
    r.Color = W(Pick(kColours));
    // Twenty consonants, matching the index range 0 to 19 used below; a change in length must
    // change both.
    static const char* letters = "BCDFGHJKLMNPRSTVWXYZ";
    r.Patente = std::to_string(Between(1000, 9999)) + letters[Between(0, 19)] + letters[Between(0, 19)] +
                letters[Between(0, 19)];
    r.Titular = W(Pick(kCallers));
    r.Ubicacion = W(Pick(kStreets));
    r.Localidad = W(Pick(kTowns));
    r.IDOrigen = std::to_string(Between(1, 9));
    r.IDDestino = std::to_string(Between(1, 9));
    r.Desperfecto = W(Pick(kFaults));
    r.Destino = W("Taller " + Pick(kTowns));
    r.TipoServicioInicial = W(Pick(kInitialTypes));
    r.TipoServicioFinal = W(Pick(kFinalTypes));
    r.Movil = W(Pick(kMobiles));
    // The times below add to the minute without carrying, so FromParts must accept minutes over
    // 59. A start at 22:59 with the longest waits passes minute 229 of hour 22, which is 01:49 on
    // the next day.
    r.HoraInicio = DateTime::FromParts(y, m, d, hour, minute, 0);
    r.HoraActivacionInicial = DateTime::FromParts(y, m, d, hour, minute + 2, 0);
    r.HoraPasadoMovil = DateTime::FromParts(y, m, d, hour, minute + 5, 0);
    // Drawn once and reused, so the arrival time, the end time and the "Demora" note agree.
    int delay = Between(15, 75);
    r.HoraLlegada = DateTime::FromParts(y, m, d, hour, minute + 5 + delay, 0);
    r.HoraFinal = DateTime::FromParts(y, m, d, hour, minute + 5 + delay + Between(10, 90), 0);
    r.Historico = W("Llamada recibida\r\nMóvil asignado");
    // Held in UTF-8 because it is used twice: inside the notes, which are converted as a whole,
    // and alone in Chofer.
    std::string driver = Pick(kDrivers);
    int odo = Between(10000, 200000);
    // The odometer offsets do not overlap (2 to 30 on arrival, 31 to 90 at the end), so the three
    // readings always rise.
    r.Observaciones =
        W("Cliente esperando en el arcén\r\nDemora: " + std::to_string(delay) + "\r\nGasto.Peaje: " +
          std::to_string(Between(0, 12)) + "\r\nLeido: SI\r\n" + "Odometro.Inicial: " + std::to_string(odo) +
          "\r\nOdometro.Llegada: " + std::to_string(odo + Between(2, 30)) +
          "\r\nOdometro.Final: " + std::to_string(odo + Between(31, 90)) + "\r\nChofer: " + driver + "\r\n");
    r.Chofer = W(driver);
    r.UsuarioCarga = "operador1";
    r.UsuarioAsigna = "operador2";
    r.UsuarioFin = "operador1";
    // One service in three gets prices. A filled FinalPrecioTotal is what makes ServiceFileText
    // write the price lines.
    if (Between(0, 2) == 0) {  // some already priced
      int base = Between(50, 90);
      int km = Between(0, 40);
      r.FinalRadioCobertura = Between(0, 1) ? "1" : "0";
      r.FinalPrecioMovidaUrbana = Amount(base);
      r.FinalKmsAdicionales = std::to_string(km);
      r.FinalPrecioKmAdicional = Amount(1.2);
      // Must use the same rate as FinalPrecioKmAdicional: base 60 with 10 km gives 72.00.
      r.FinalPrecioTotal = Amount(base + km * 1.2);
      r.UsuarioPrecio = "administracion";
    }
    return r;
  }

  static std::string Stamp(DateTime t) { return AddsDateTime::Var_DateToString(t); }

  // Renders a record as INI text by walking a fixed list of field ids; Field supplies each one's
  // section, key and member pointer.
  std::string ServiceFileText(const ServiceRecord& r) {
    using Id = ModOstrevo::ServiceFieldId;
    auto value = [&](const ModOstrevo::ServiceField& f) -> std::string {
      switch (f.id) {
        case Id::Localidad:
          // Three values share one line, as in "3|7|Sagunto".
          return r.IDOrigen + "|" + r.IDDestino + "|" + r.Localidad;
        case Id::Historico:
        case Id::Observaciones:
          // An INI value ends with its line, so these multi-line texts have their breaks replaced
          // by a mark.
          return tools::FlattenBreaks(r.*f.text, "/&&/", tools::Breaks::CrLfOnly);
        default:
          // A field with a time member is written as a date text, any other from its text member.
          return f.time ? Stamp(r.*f.time) : r.*f.text;
      }
    };
    // The sample's own order, with the number and the times; the prices
    // only once the service has its total.
    const Id order[] = {Id::Empresa,
                        Id::Denunciante,
                        Id::Telefono,
                        Id::CodAutorizacion,
                        Id::Titular,
                        Id::Patente,
                        Id::Vehiculo,
                        Id::Color,
                        Id::Numero,
                        Id::Ubicacion,
                        Id::Localidad,
                        Id::Desperfecto,
                        Id::Destino,
                        Id::TipoServicioInicial,
                        Id::UsuarioCarga,
                        Id::UsuarioAsigna,
                        Id::UsuarioFin,
                        Id::UsuarioPrecio,
                        Id::HoraInicio,
                        Id::HoraActivacionInicial,
                        Id::HoraPasadoMovil,
                        Id::HoraLlegada,
                        Id::Movil,
                        Id::Historico,
                        Id::HoraFinal,
                        Id::TipoServicioFinal,
                        Id::FinalRadioCobertura,
                        Id::FinalPrecioMovidaUrbana,
                        Id::FinalKmsAdicionales,
                        Id::FinalPrecioKmAdicional,
                        Id::FinalPrecioTotal,
                        Id::Observaciones};
    const Id priced[] = {Id::FinalPrecioMovidaUrbana, Id::FinalKmsAdicionales, Id::FinalPrecioKmAdicional,
                         Id::FinalPrecioTotal};
    std::vector<std::string> l;
    std::string section;
    for (Id id : order) {
      // Skips just these four fields; FinalRadioCobertura and UsuarioPrecio are still written,
      // with empty values.
      if (r.FinalPrecioTotal.empty() &&
          std::find(std::begin(priced), std::end(priced), id) != std::end(priced))
        continue;
      const ModOstrevo::ServiceField& f = ModOstrevo::Field(id);
      // A header is written whenever the section changes, so fields of one section must stay
      // adjacent in the order above, or its header would appear twice.
      if (section != f.section) {
        if (!section.empty()) l.push_back("");
        section = f.section;
        l.push_back("[" + section + "]");
      }
      l.push_back(std::string(f.key) + "=" + value(f));
    }
    return Crlf(l);
  }

  void History() {
    // A lastYear of 0 means the sample ends today, so its dates then depend on the day it is run.
    DateTime last = options_.lastYear
                        ? DateTime::FromParts(options_.lastYear, options_.lastMonth, options_.lastDay)
                        : DateTime::Now();
    auto lp = last.Split();
    // Starts on the first of the month, with the last month counted: three months ending in March
    // start on 1 January. Ending in February the month passed is 0, which FromParts must take as
    // December of the year before.
    DateTime first = DateTime::FromParts(lp.year, lp.month - options_.months + 1, 1);
    fs::path history = fs::path(root_) / "Eventos" / "Historico";
    int maxCounter = 0;
    // Serials count days, so adding 1 moves to the next date. The floor drops the time of day, and
    // the last day is still included.
    for (double day = first.serial; day <= std::floor(last.serial); day += 1) {
      auto p = DateTime(day).Split();
      char month[16], dd[8];
      std::snprintf(month, sizeof month, "%04d-%02d", p.year, p.month);
      std::snprintf(dd, sizeof dd, "%02d", p.day);
      fs::path dayFolder = history / month / dd;
      // Made even for a day without services; it also creates the month folder that the day file
      // below is saved in.
      fs::create_directories(dayFolder);
      int count = Between(options_.minPerDay, options_.maxPerDay);
      for (int k = 1; k <= count; ++k) {
        ServiceRecord r = Service(p.year, p.month, p.day, k);
        // Overwritten rather than compared, so it ends as the last counter used, not the highest
        // of the period.
        maxCounter = k;
        // The choice goes by counter alone and applies to every day, the latest included: of ten
        // services, the 4th and 8th become lines and eight become files.
        if (k % 4 == 0) {
          // Older days keep some services only as lines of the day file.
          ServiceRecord copy = r;
          std::string line = ModOstrevo::ServiceToLine(copy);
          AddsFileDB::FileDB_Agregar((history / month / (std::string(dd) + ".dbs")).string(), r.Numero, line);
          ++summary_.dayFileLines;
        } else {
          Write(dayFolder / (r.Numero + ".tti"), ServiceFileText(r));
          ++summary_.serviceFiles;
        }
      }
    }
    auto lastParts = last.Split();
    char prefix[16];
    // The same date form that begins a service number.
    std::snprintf(prefix, sizeof prefix, "%04d%02d%02d", lastParts.year, lastParts.month, lastParts.day);
    Write(fs::path(root_) / "Contadores.ini", Crlf({"[Servicio]", std::string("Ultimo Prefijo=") + prefix,
                                                    "Ultimo Numero=" + std::to_string(maxCounter), ""}));
    // These folders are only created; the sample puts no services in them.
    for (const char* f : {"Nuevos", "Proceso", "Mensajes"})
      fs::create_directories(fs::path(root_) / "Eventos" / f);
    fs::create_directories(fs::path(root_) / "Cias");
  }

  // root_ is where the files really go; inFiles_ is the path that the settings file names as the
  // suite's place.
  std::string root_, inFiles_;
  std::mt19937 rng_;
  SampleOptions options_;
  SampleSummary summary_;
};

}  // namespace

// The two paths may differ, so a suite can be written in one place and name another in its
// settings. suitePathInFiles needs its trailing separator.
SampleSummary WriteSampleSuite(const std::string& suiteFolder, const std::string& suitePathInFiles,
                               const SampleOptions& options) {
  return Writer(suiteFolder, suitePathInFiles, options).Run();
}

}  // namespace demo
