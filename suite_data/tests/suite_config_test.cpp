/*
 * Runs ModOstrevo::LoadConfig against a Travesol.ini in a scratch folder and checks three results:
 * the values left in the ModOstrevo globals, the text stored back in the ini and the folders made
 * on disk. A test prepares its files, loads, then compares the globals directly and the stored
 * keys through Value(). The globals outlive a load, so a test that loads again calls Reset()
 * first, or an old value could pass for a loaded one. Folder values use the suite's backslash
 * form, while the checks on disk use native paths.
 */
#include "suite_data/suite_config.h"

#include <gtest/gtest.h>

#include "core/base/win1252.h"
#include "core/ini/cls_ini.h"
#include "suite_data/config_defaults.h"
#include "suite_data/tests/suite_test_support.h"

namespace {

using Strings = std::vector<std::string>;

class SuiteConfigTest : public SuiteFolderTest {
 protected:
  void SetUp() override {
    // The base goes first: it takes the configuration snapshot before Reset() clears the globals,
    // and it sets root_ and the program folder.
    SuiteFolderTest::SetUp();
    Reset();
    // The loader builds every default on the root; start without folders.
    std::filesystem::remove_all(dir_ / "Eventos");
  }
  void TearDown() override {
    // A load leaves the shared AddsCore object pointing at this test's own ini, so the name is
    // cleared before the next test can use it.
    AddsCore::Shared().INI_SetFileName("");
    SuiteFolderTest::TearDown();
  }
  // Clears the lists and flags only. Folder and message globals keep what the base SetUp or the
  // last load gave them.
  static void Reset() {
    using namespace ModOstrevo;
    for (Strings* l : {&AlternativeNames, &AlternativePaths, &InitialServiceTypes, &FinalServiceTypes,
                       &CompanyNames, &ServiceConcepts, &ChargeConcepts, &ExpenseConcepts, &ZoneCodes,
                       &BaseLines, &ProgramFolderServiceTypes})
      l->clear();
    for (bool* b : {&HideReadField, &HideOdometerField, &CompanyEditLocked, &PrintService,
                    &CountersPerDestination, &MobileAtDestinationOnAssign, &UserAccessEnabled, &KmEntryForced,
                    &PreviousKmEditLocked, &FinishWithoutDriver, &SendingServer, &SondrelServer})
      *b = false;
  }
  // LoadConfig changes the root it is given, hence the local variable and the return value: the
  // root goes in without a final backslash and comes back equal to root_, which has one.
  std::string Load(ModOstrevo::ConfigReader reader = ModOstrevo::ConfigReader::Pellamar) {
    std::string root = ospath::SuiteForm(dir_.string());
    ModOstrevo::LoadConfig(root, reader);
    return root;
  }
  // Gives the ini a whole new content, so the defaults stored by an earlier load are gone.
  void Ini(const std::string& text) { Write(Path("Travesol.ini"), text); }
  // Reads the file again with a new clsINI, so it shows what was stored and not what the loader
  // holds in memory. "(absent)" tells a missing key from one that is there with an empty value.
  std::string Value(const std::string& section, std::string key) {
    clsINI ini;
    ini.ReadIniFile(Path("Travesol.ini"));
    return ini.ReadFrom(section, key, "(absent)");
  }
};

}  // namespace

TEST_F(SuiteConfigTest, FreshStartStoresTheDefaultsAndCreatesTheFolders) {
  std::string root = Load();
  EXPECT_EQ(root, root_);
  EXPECT_EQ(AddsCore::Shared().INI_FileName, root_ + "Travesol.ini");
  EXPECT_EQ(ModOstrevo::PendingFolder, root_ + "Eventos\\Nuevos\\");
  EXPECT_EQ(ModOstrevo::InProcessFolder, root_ + "Eventos\\Proceso\\");
  EXPECT_EQ(ModOstrevo::BaseFolder, root_);
  EXPECT_EQ(ModOstrevo::HistoryFolder, root_ + "Eventos\\Historico\\");
  EXPECT_EQ(ModOstrevo::PagingFolder, root_ + "Eventos\\Mensajes\\");
  for (const char* d : {"Eventos/Nuevos/PData", "Eventos/Proceso", "Eventos/Historico", "Eventos/Mensajes"})
    EXPECT_TRUE(osfile::IsDir(Path(d))) << d;

  // An empty value here means the key was written with nothing after it. "(absent)" means no key
  // was written, even where the global gets a default: "Pendientes" is not stored, yet
  // PendingFolder is set.
  struct Stored {
    const char* section;
    const char* key;
    std::string value;
  } stored[] = {
      {"General", "Oculta campo leido", "SI"},
      {"General", "Oculta campo odometro", "SI"},
      {"Operador", "Edicion de empresas bloqueada", "NO"},
      {"Operador", "Impresion del servicio", "NO"},
      {"Operador", "Contadores independientes por destino", "NO"},
      {"General", "Ubicacion movil destino al asignar", "NO"},
      {"General", "Acceso por usuarios", "NO"},
      {"General", "Carga de Kms forzada", "NO"},
      {"General", "Edicion anterior de Kms bloqueada", "NO"},
      {"General", "Puede finalizar sin chofer", "SI"},
      {"General", "Servidor de Envio", "NO"},
      {"General", "Servidor Sondrel", "NO"},
      {"Mensajes", "Mensaje de Cancelacion", W("Cancelado Vehiculo patente «Patente»")},
      {"Mensajes", "Mensaje de Asignacion", W("Asignado Vehiculo patente «Patente»")},
      {"General", "Conceptos Servicio 0", ""},
      {"General", "Conceptos Cobro 0", ""},
      {"General", "Conceptos Gasto 0", ""},
      {"General", "Codigo Zona 0", ""},
      {"Comunicaciones", "Linea base 0", ""},
      {"Directorios", "Pendientes", "(absent)"},
      {"Directorios", "Base", "(absent)"},
      {"Operador", "Servicio Inicial 1", "(absent)"},
      {"Empresa Cliente", "Nombre", "(absent)"},
      {"Operador", "Multiples Destinos", "(absent)"},
  };
  for (const auto& s : stored) EXPECT_EQ(Value(s.section, s.key), s.value) << s.key;

  // Reset() left these flags false, so a true one was set by the load.
  EXPECT_TRUE(ModOstrevo::HideReadField);
  EXPECT_TRUE(ModOstrevo::HideOdometerField);
  EXPECT_TRUE(ModOstrevo::FinishWithoutDriver);
  EXPECT_FALSE(ModOstrevo::UserAccessEnabled);
  // The extra parentheses keep the preprocessor from taking the comma inside the braces as one
  // between macro arguments.
  EXPECT_EQ(ModOstrevo::InitialServiceTypes, (Strings{"Traslado", "Asistencia"}));
  EXPECT_EQ(ModOstrevo::FinalServiceTypes.size(), 7u);
  EXPECT_EQ(ModOstrevo::FinalServiceTypes[2], "Remolque F/de Zona");
  EXPECT_EQ(ModOstrevo::OperatingFirmName, "Ostrevo");
  EXPECT_EQ(ModOstrevo::CancelMessageTemplate, W("Cancelado Vehiculo patente «Patente»"));
  EXPECT_TRUE(ModOstrevo::CompanyNames.empty());
  EXPECT_TRUE(ModOstrevo::ServiceConcepts.empty());

  // A second start finds everything in place and writes nothing.
  std::string before = Read(Path("Travesol.ini"));
  // With the lists and flags cleared, the second load has to work from the files, as a new start
  // would.
  Reset();
  Load();
  EXPECT_EQ(Read(Path("Travesol.ini")), before);
}

// The keys do not share one rule. The hide keys are on unless the text is "no" in either case
// tried, so "X" and an empty value give on. "Impresion del servicio" takes "si" as on and "X" as
// off. "Puede finalizar sin chofer" is on when absent, yet "si" in small letters turns it off. The
// stored text stays as written except for "Servidor de Envio", where "X" and an empty value are
// replaced by "NO".
TEST_F(SuiteConfigTest, YesNoRules) {
  struct Case {
    const char* section;
    const char* key;
    std::string value;
    bool* flag;
    bool on;
    std::string storedAfter;
  } cases[] = {
      {"General", "Oculta campo leido", "no", &ModOstrevo::HideReadField, false, "no"},
      {"General", "Oculta campo leido", "No", &ModOstrevo::HideReadField, false, "No"},
      {"General", "Oculta campo leido", "", &ModOstrevo::HideReadField, true, ""},
      {"General", "Oculta campo leido", "X", &ModOstrevo::HideReadField, true, "X"},
      {"Operador", "Impresion del servicio", "si", &ModOstrevo::PrintService, true, "si"},
      {"Operador", "Impresion del servicio", "X", &ModOstrevo::PrintService, false, "X"},
      // User access reads any case of "SI"; the other keys of its group only "SI" itself.
      {"General", "Acceso por usuarios", "si", &ModOstrevo::UserAccessEnabled, true, "si"},
      {"General", "Acceso por usuarios", "Si", &ModOstrevo::UserAccessEnabled, true, "Si"},
      {"General", "Acceso por usuarios", "SI", &ModOstrevo::UserAccessEnabled, true, "SI"},
      {"General", "Acceso por usuarios", "no", &ModOstrevo::UserAccessEnabled, false, "no"},
      {"General", "Acceso por usuarios", "X", &ModOstrevo::UserAccessEnabled, false, "X"},
      {"General", "Carga de Kms forzada", "si", &ModOstrevo::KmEntryForced, false, "si"},
      {"General", "Carga de Kms forzada", "SI", &ModOstrevo::KmEntryForced, true, "SI"},
      {"General", "Puede finalizar sin chofer", "NO", &ModOstrevo::FinishWithoutDriver, false, "NO"},
      {"General", "Puede finalizar sin chofer", "si", &ModOstrevo::FinishWithoutDriver, false, "si"},
      {"General", "Servidor de Envio", "si", &ModOstrevo::SendingServer, true, "si"},
      {"General", "Servidor de Envio", "X", &ModOstrevo::SendingServer, false, "NO"},
      {"General", "Servidor de Envio", "", &ModOstrevo::SendingServer, false, "NO"},
      {"General", "Servidor Sondrel", "no", &ModOstrevo::SondrelServer, false, "no"},
  };
  for (const auto& c : cases) {
    // Several cases in a row use the same flag, so a true left by one must not reach the next.
    Reset();
    Ini(std::string("[") + c.section + "]\r\n" + c.key + "=" + c.value + "\r\n");
    Load();
    EXPECT_EQ(*c.flag, c.on) << c.key << "=" << c.value;
    EXPECT_EQ(Value(c.section, c.key), c.storedAfter) << c.key << "=" << c.value;
  }
}

// Numbered keys are read from 1 up to the first gap or blank, and what follows is ignored even
// when it is filled in.
TEST_F(SuiteConfigTest, ListsAndNames) {
  Ini("[Operador]\r\nServicio Inicial 1=Grua\r\nServicio Inicial 3=Tercero\r\nServicio Final 1=\r\n"
      "Servicio Final 2=Otro\r\nMultiples Destinos=si\r\nNombre Alternativa 1=Norte\r\n"
      "Ruta Alternativa 1=\\\\PC2\\Nuevos\\\r\nNombre Alternativa 2=Sur\r\nRuta Alternativa 2=\r\n"
      "Nombre Alternativa 3=Este\r\nRuta Alternativa 3=x\r\n"
      "[General]\r\nConceptos Servicio 0=Cabecera\r\nConceptos Servicio 1=Grua\r\nConceptos Servicio "
      "2=Taller\r\n"
      "Conceptos Gasto 2=Peaje\r\nCodigo Zona 1=Z1\r\n"
      "[Comunicaciones]\r\nLinea base 1=912345678\r\n"
      "[Empresa Cliente]\r\nNombre=\r\n");
  std::string before = Read(Path("Travesol.ini"));
  Load();
  // Number 2 is missing, so the list ends after "Grua" and "Tercero" at number 3 is not reached.
  EXPECT_EQ(ModOstrevo::InitialServiceTypes, Strings{"Grua"});
  EXPECT_EQ(ModOstrevo::FinalServiceTypes.size(), 7u);  // "Servicio Final 1" blank: the defaults
  // A name counts only together with its path: the blank "Ruta Alternativa 2" ends both lists, so
  // the complete pair 3 is left out too.
  EXPECT_EQ(ModOstrevo::AlternativeNames, Strings{"Norte"});
  EXPECT_EQ(ModOstrevo::AlternativePaths, Strings{"\\\\PC2\\Nuevos\\"});
  // Number 0 is not an item: "Cabecera" stays in the file but does not enter the list.
  EXPECT_EQ(ModOstrevo::ServiceConcepts, (Strings{"Grua", "Taller"}));
  // Only number 2 is given, so the list ends before it begins.
  EXPECT_TRUE(ModOstrevo::ExpenseConcepts.empty());
  EXPECT_EQ(ModOstrevo::ZoneCodes, Strings{"Z1"});
  EXPECT_EQ(ModOstrevo::BaseLines, Strings{"912345678"});
  // A blank name gives the default in memory, while the blank in the file is kept.
  EXPECT_EQ(ModOstrevo::OperatingFirmName, "Ostrevo");
  EXPECT_EQ(Value("General", "Conceptos Servicio 0"), "Cabecera");
  EXPECT_EQ(Value("Empresa Cliente", "Nombre"), "");
  EXPECT_NE(Read(Path("Travesol.ini")), before);  // the other defaults were stored
}

// Record 002 has an empty name and adds no entry, so three records give two names.
TEST_F(SuiteConfigTest, CompanyList) {
  Write(Path("Empresas.dbs"), AddsCore::FileDB_Record("001", "Aseguradora Norte") +
                                  AddsCore::FileDB_Record("002", "") +
                                  AddsCore::FileDB_Record("003", W("Compañía Sur")));
  Load();
  EXPECT_EQ(ModOstrevo::CompanyNames, (Strings{"Aseguradora Norte", W("Compañía Sur")}));
  Reset();
  // Puts in a stale name on purpose: a load without the company file must empty the list, not
  // leave it as it was.
  ModOstrevo::CompanyNames = {"vieja"};
  std::filesystem::remove(Path("Empresas.dbs"));
  Load();
  EXPECT_TRUE(ModOstrevo::CompanyNames.empty());
}

TEST_F(SuiteConfigTest, FolderWithoutFinalBackslashGetsOneInMemoryOnly) {
  // Made by the test, because the loader does not create a folder whose value lacks the final
  // backslash.
  std::filesystem::create_directories(dir_ / "Datos");
  Write(Path("Datos/Empresas.dbs"), AddsCore::FileDB_Record("001", "Norte"));
  Ini("[Directorios]\r\nBase=" + root_ + "Datos\r\nPendientes=" + root_ + "P\\\r\n");
  Load();
  EXPECT_EQ(ModOstrevo::BaseFolder, root_ + "Datos\\");
  EXPECT_EQ(ModOstrevo::PendingFolder, root_ + "P\\");
  // The company file lies only in Datos, so this name shows that the completed base path was the
  // one used for reading. Without the added backslash, the folder and file names would run
  // together.
  EXPECT_EQ(ModOstrevo::CompanyNames, Strings{"Norte"});
  EXPECT_EQ(Value("Directorios", "Base"), root_ + "Datos");
  EXPECT_TRUE(osfile::IsDir(Path("P/PData")));
}

// A value without its final backslash may be a path cut short, and creating it would leave a stray
// folder such as "Eventos\Histor". The loader still completes and uses the value, but makes no
// folder for it.
TEST_F(SuiteConfigTest, FoldersOfAFileCutShortAreUsedButNeverCreated) {
  struct Case {
    const char* what;
    std::string text;    // Travesol.ini, cut where the case says
    std::string folder;  // the folder value that was cut, as loaded
    std::string* loaded;
    const char* missing;  // native folders that must not be made
  } cases[] = {
      {"inside the history folder", "[Directorios]\r\nHistorico=" + root_ + "Eventos\\Histor",
       root_ + "Eventos\\Histor\\", &ModOstrevo::HistoryFolder, "Eventos/Histor"},
      {"inside the pending folder", "[Directorios]\r\nPendientes=" + root_ + "Eventos\\Nue",
       root_ + "Eventos\\Nue\\", &ModOstrevo::PendingFolder, "Eventos/Nue"},
      {"inside the base folder", "[Directorios]\r\nBase=" + root_ + "Dat", root_ + "Dat\\",
       &ModOstrevo::BaseFolder, "Dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    // Removes the folders made for the previous case, which would otherwise satisfy the checks
    // below.
    std::filesystem::remove_all(dir_ / "Eventos");
    Ini(c.text);
    Load();
    EXPECT_EQ(*c.loaded, c.folder);
    // The path asked about does end in a backslash, since the loader added it. The answer depends
    // on how the ini wrote the value: the same path gives true at the end of this test, once the
    // file has it in full.
    EXPECT_FALSE(ModOstrevo::FolderNamedWhole(c.folder));
    EXPECT_FALSE(osfile::Exists(Path(c.missing)));
    // The folders that the file did not name are the defaults, made as ever.
    for (const char* made : {"Eventos/Proceso", "Eventos/Mensajes"}) EXPECT_TRUE(osfile::IsDir(Path(made)));
    // The rule must also hold when folders are created outside a load.
    ModOstrevo::CreateDataFolders();
    EXPECT_FALSE(osfile::Exists(Path(c.missing)));
  }
  // Named whole again, it is made.
  Reset();
  Ini("[Directorios]\r\nHistorico=" + root_ + "Eventos\\Histor\\\r\n");
  Load();
  EXPECT_TRUE(ModOstrevo::FolderNamedWhole(ModOstrevo::HistoryFolder));
  EXPECT_TRUE(osfile::IsDir(Path("Eventos/Histor")));
}

// With this reader the two hide flags stay as Reset() left them and their keys are not stored,
// whereas the Pellamar reader turns both on and writes "SI". The last check shows that other
// defaults are still stored.
TEST_F(SuiteConfigTest, MirlentoLeavesTheHideKeysAlone) {
  Load(ModOstrevo::ConfigReader::Mirlento);
  EXPECT_FALSE(ModOstrevo::HideReadField);
  EXPECT_FALSE(ModOstrevo::HideOdometerField);
  EXPECT_EQ(Value("General", "Oculta campo leido"), "(absent)");
  EXPECT_EQ(Value("General", "Oculta campo odometro"), "(absent)");
  EXPECT_EQ(Value("General", "Servidor Sondrel"), "NO");
}

// An empty root is filled in from the program folder that the base SetUp set, and comes back with
// its final backslash.
TEST_F(SuiteConfigTest, EmptyRootIsTheProgramFolder) {
  std::string root;
  ModOstrevo::LoadConfig(root);
  EXPECT_EQ(root, root_);
  EXPECT_TRUE(osfile::Exists(Path("Travesol.ini")));
}

// Needs no LoadConfig before it. The types found are added after those already in the list, so
// "antes" stays first. Key names match in either case, and the missing number 3 ends the reading
// before "Nada".
TEST_F(SuiteConfigTest, InitialServiceTypesOfTheProgramFolder) {
  Ini("[Operador]\r\nServicio Inicial 1=Grua\r\nservicio inicial 2=Taller\r\nServicio Inicial 4=Nada\r\n");
  ModOstrevo::ProgramFolderServiceTypes = {"antes"};
  ModOstrevo::LoadInitialServiceTypes();
  EXPECT_EQ(ModOstrevo::ProgramFolderServiceTypes, (Strings{"antes", "Grua", "Taller"}));
}

// Ties the shared table of defaults to what a load without an ini really gives, so that a change
// to only one of them fails here.
TEST_F(SuiteConfigTest, TheSharedDefaultsAreWhatAnAbsentKeyGives) {
  namespace cd = ModOstrevo::config_defaults;
  Load();
  const struct {
    const std::string& folder;
    cd::DataFolder row;
  } folders[] = {{ModOstrevo::PendingFolder, cd::kPendingFolder},
                 {ModOstrevo::InProcessFolder, cd::kInProcessFolder},
                 {ModOstrevo::HistoryFolder, cd::kHistoryFolder},
                 {ModOstrevo::PagingFolder, cd::kPagingFolder}};
  for (const auto& f : folders) EXPECT_EQ(f.folder, root_ + f.row.underRoot) << f.row.key;
  // Begin and end come from two separate calls, so the function must refer to the same list each
  // time.
  EXPECT_EQ(ModOstrevo::InitialServiceTypes,
            Strings(cd::InitialServiceTypes().begin(), cd::InitialServiceTypes().end()));
  EXPECT_EQ(ModOstrevo::FinalServiceTypes,
            Strings(cd::FinalServiceTypes().begin(), cd::FinalServiceTypes().end()));
  EXPECT_EQ(Value(cd::kMessagesSection, cd::kAssignMessageKey), cd::kAssignMessageStoredByLoader);
  EXPECT_EQ(Value(cd::kMessagesSection, cd::kCancelMessageKey), cd::kCancelMessage);
  // The editor's own assignment text is another one: each writer keeps its bytes.
  EXPECT_STRNE(cd::kAssignMessageShownByEditor, cd::kAssignMessageStoredByLoader);
  // Each placeholder is the field's name between the Windows-1252 guillemets.
  EXPECT_EQ(cd::kAssignMessageShownByEditor,
            W("Asignado «Patente»(«Vehiculo»):«Desperfecto»(«TipoServicioInicial») en «Ubicacion»"));
}

TEST_F(SuiteConfigTest, ThePagingKeyAsTheEditorWritesItIsTheLoadersKey) {
  namespace cd = ModOstrevo::config_defaults;
  // If the two spellings became equal, the rest would prove nothing, so the test stops here.
  ASSERT_STRNE(cd::kPagingKeyAsEditorWrites, cd::kPagingFolder.key);
  Ini("[Directorios]\r\n" + std::string(cd::kPagingKeyAsEditorWrites) + "=" + root_ + "Avisos\\\r\n");
  Load();
  // "Avisos" differs from the default "Mensajes", so this value can only come from the key in the
  // editor's spelling.
  EXPECT_EQ(ModOstrevo::PagingFolder, root_ + "Avisos\\");
}
