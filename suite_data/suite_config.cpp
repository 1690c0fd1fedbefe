#include "suite_data/suite_config.h"

#include <unistd.h>

#include <climits>
#include <memory>
#include <span>

#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "suite_data/config_defaults.h"

namespace ModOstrevo {
namespace {

const std::string kAbsent = "\xB7";  // the middle dot: "no such key"

std::string& ProgramFolderSetting() {
  static std::string folder;
  return folder;
}

// Folders whose value in Travesol.ini did not end in "\", as loaded (with
// the "\" added).
std::vector<std::string>& CutFolders() {
  static std::vector<std::string> folders;
  return folders;
}

// "" where the program file's folder cannot be known: never the working
// folder in its place.
std::string RunningProgramFolder() {
  const std::string folder = ospath::ProgramFolder();
  return folder.empty() ? std::string() : ospath::SuiteForm(folder);
}

// The INI access of the configuration: the program's shared instance.
class Config {
 public:
  explicit Config(AddsCore& adds) : adds_(adds) {}

  std::string Get(const char* section, const std::string& key, const std::string& def) {
    return adds_.INI_GetString(section, key, def);
  }
  void Put(const char* section, const std::string& key, const std::string& value) {
    adds_.INI_PutString(section, key, value);
  }

  std::string Folder(const char* key, const std::string& def) {
    std::string v = Get(config_defaults::kFoldersSection, key, kAbsent);
    if (v == kAbsent) return def;
    if (v.empty()) return v;
    // The suite writes every folder with its final "\"; one without it may
    // be a file cut short ("C:\Ostrev"): it is used but never created.
    if (v.back() != '\\' && v.back() != '/') CutFolders().push_back(WithFinalBackslash(v));
    // File names are appended to folders directly: a value written without
    // its final "\" would glue them to the folder's own name.
    return WithFinalBackslash(v);
  }

  // On unless "NO" (any case); an absent key is stored "SI".
  bool RuleH(const char* section, const char* key) {
    std::string v = Get(section, key, kAbsent);
    if (v == kAbsent) {
      Put(section, key, "SI");
      return true;
    }
    return win1252::Upper(v) != "NO";
  }
  // On for "SI" (any case); an absent key is stored "NO".
  bool RuleY(const char* section, const char* key) {
    std::string v = Get(section, key, kAbsent);
    if (v == kAbsent) {
      Put(section, key, "NO");
      return false;
    }
    return win1252::Upper(v) == "SI";
  }
  // On for exactly "SI"; an absent key is stored "NO".
  bool RuleX(const char* section, const char* key) {
    std::string v = Get(section, key, kAbsent);
    if (v == kAbsent) {
      Put(section, key, "NO");
      return false;
    }
    return v == "SI";
  }
  // On for exactly "SI" or when absent, which is stored "SI".
  bool RuleF(const char* section, const char* key) {
    std::string v = Get(section, key, kAbsent);
    if (v == kAbsent) {
      Put(section, key, "SI");
      return true;
    }
    return v == "SI";
  }
  // On for "SI" (any case); anything but "SI" or "NO" is stored "NO".
  bool RuleS(const char* section, const char* key) {
    std::string v = Get(section, key, kAbsent);
    std::string up = win1252::Upper(v);
    if (v == kAbsent || (up != "SI" && up != "NO")) {
      Put(section, key, "NO");
      return false;
    }
    return up == "SI";
  }

  std::string Template(const char* key, const std::string& def) {
    std::string v = Get(config_defaults::kMessagesSection, key, kAbsent);
    if (v != kAbsent) return v;
    Put(config_defaults::kMessagesSection, key, def);
    return def;
  }

  // "Key 1", "Key 2", ... up to the first absent or empty one.
  void List(const char* section, const std::string& key, std::vector<std::string>& into) {
    for (long long n = 1;; ++n) {
      std::string v = Get(section, key + std::to_string(n), "");
      if (v.empty()) return;
      into.push_back(v);
    }
  }
  // A list with its marker key "Key 0", stored empty when absent.
  void MarkedList(const char* section, const std::string& key, std::vector<std::string>& into) {
    if (Get(section, key + "0", kAbsent) == kAbsent) Put(section, key + "0", "");
    List(section, key, into);
  }

 private:
  AddsCore& adds_;
};

void ServiceTypes(Config& c, const std::string& firstKey, const std::string& readKey,
                  std::vector<std::string>& into, std::span<const char* const> defaults) {
  into.clear();
  if (!c.Get(config_defaults::kOperatorSection, firstKey + "1", "").empty()) {
    c.List(config_defaults::kOperatorSection, readKey, into);
  } else {
    for (const char* d : defaults) into.emplace_back(W(d));
  }
}

AddsCore& TypesInstance() {
  static AddsCore instance;
  return instance;
}

}  // namespace

std::string WithFinalBackslash(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

std::string ProgramFolder() {
  std::string& set = ProgramFolderSetting();
  if (set.empty()) set = RunningProgramFolder();
  return set;
}

void SetProgramFolder(const std::string& folder) { ProgramFolderSetting() = folder; }

void LoadConfig() {
  std::string root;
  LoadConfig(root);
}

void LoadConfig(std::string& root, ConfigReader reader) {
  if (root.empty()) root = ProgramFolder();
  root = WithFinalBackslash(root);
  AddsCore& adds = AddsCore::Shared();
  adds.INI_SetFileName(root + "Travesol.ini");
  Config c(adds);
  CutFolders().clear();

  namespace cd = config_defaults;
  auto folder = [&](const cd::DataFolder& f) { return c.Folder(f.key, root + f.underRoot); };
  PendingFolder = folder(cd::kPendingFolder);
  InProcessFolder = folder(cd::kInProcessFolder);
  BaseFolder = c.Folder(cd::kBaseFolderKey, root);
  HistoryFolder = folder(cd::kHistoryFolder);
  PagingFolder = folder(cd::kPagingFolder);
  if (reader == ConfigReader::Pellamar) {
    HideReadField = c.RuleH("General", "Oculta campo leido");
    HideOdometerField = c.RuleH("General", "Oculta campo odometro");
  }

  CreateDataFolders();

  if (win1252::Upper(c.Get("Operador", "Multiples Destinos", "")) == "SI") {
    for (long long n = 1;; ++n) {
      std::string name = c.Get("Operador", "Nombre Alternativa " + std::to_string(n), "");
      std::string route = c.Get("Operador", "Ruta Alternativa " + std::to_string(n), "");
      if (name.empty() || route.empty()) break;
      AlternativeNames.push_back(name);
      AlternativePaths.push_back(route);
    }
  }

  CompanyEditLocked = c.RuleY("Operador", "Edicion de empresas bloqueada");
  PrintService = c.RuleY("Operador", "Impresion del servicio");
  CountersPerDestination = c.RuleY("Operador", "Contadores independientes por destino");
  MobileAtDestinationOnAssign = c.RuleY("General", "Ubicacion movil destino al asignar");
  // The logins guard the prices and the users: a "si" written by hand must
  // not switch them off, so this key reads like the other yes/no keys.
  UserAccessEnabled = c.RuleY("General", "Acceso por usuarios");
  KmEntryForced = c.RuleX("General", "Carga de Kms forzada");
  PreviousKmEditLocked = c.RuleX("General", "Edicion anterior de Kms bloqueada");
  FinishWithoutDriver = c.RuleF("General", "Puede finalizar sin chofer");
  SendingServer = c.RuleS("General", "Servidor de Envio");
  SondrelServer = c.RuleS("General", "Servidor Sondrel");

  CancelMessageTemplate = c.Template(cd::kCancelMessageKey, cd::kCancelMessage);
  AssignMessageTemplate = c.Template(cd::kAssignMessageKey, cd::kAssignMessageStoredByLoader);

  ServiceTypes(c, "Servicio Inicial ", "Servicio inicial ", InitialServiceTypes, cd::InitialServiceTypes());
  ServiceTypes(c, "Servicio Final ", "Servicio Final ", FinalServiceTypes, cd::FinalServiceTypes());

  OperatingFirmName = c.Get("Empresa Cliente", "Nombre", "");
  if (OperatingFirmName.empty()) OperatingFirmName = "Ostrevo";

  CompanyNames.clear();
  if (auto table = AddsCore::FileDB_Leer(BaseFolder + "Empresas.dbs")) {
    for (size_t row = 0; row < table->Rows(); ++row) {
      const std::string& name = table->Text(row, 1);
      if (!name.empty()) CompanyNames.push_back(name);
    }
  }

  c.MarkedList("General", "Conceptos Servicio ", ServiceConcepts);
  c.MarkedList("General", "Conceptos Cobro ", ChargeConcepts);
  c.MarkedList("General", "Conceptos Gasto ", ExpenseConcepts);
  c.MarkedList("General", "Codigo Zona ", ZoneCodes);
  c.MarkedList("Comunicaciones", "Linea base ", BaseLines);
}

bool FolderNamedWhole(const std::string& folder) {
  for (const std::string& cut : CutFolders())
    if (win1252::EqualsNoCase(cut, folder)) return false;
  return true;
}

void CreateDataFolders() {
  for (const std::string* f :
       {&BaseFolder, &PendingFolder, &InProcessFolder, &HistoryFolder, &PagingFolder}) {
    if (f->empty() || !FolderNamedWhole(*f)) continue;
    AddsCore::Disk_CrearRutaDirectorios(*f);
    if (f == &PendingFolder) AddsCore::Disk_CrearRutaDirectorios(*f + "PData\\");
  }
}

void LoadInitialServiceTypes() {
  AddsCore& adds = TypesInstance();
  adds.INI_SetFileName(ProgramFolder() + "\\Travesol.ini");
  Config c(adds);
  c.List("Operador", "Servicio inicial ", ProgramFolderServiceTypes);
}

}  // namespace ModOstrevo
