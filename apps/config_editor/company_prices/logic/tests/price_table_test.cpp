// Price table files: names, sections, amounts, load, clear and save, and
// the administration program's pricing reading what a save wrote.
#include "apps/config_editor/company_prices/logic/price_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "apps/reports_admin/logic/price_assignment.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/ini/cls_ini.h"
#include "suite_data/suite_config.h"
#include "test_support/temp_dir.h"

using namespace tessardo;
namespace fs = std::filesystem;

namespace {

// Amounts are expected with the separator of the machine that runs the tests, so no expected text
// may hard-code a point or a comma.
std::string Sep() { return AddsCore::Win_LocaleDecimalSeparator(); }

// The text with "{d}" as the running locale's decimal separator.
std::string Localised(std::string text) {
  // The search goes on from the place just replaced, which ends because a separator does not
  // contain "{d}". With a comma as separator "12{d}5" becomes "12,5".
  for (size_t at = text.find("{d}"); at != std::string::npos; at = text.find("{d}", at))
    text.replace(at, 3, Sep());
  return text;
}

// One PriceTableFile serves a whole test, so a later call meets whatever an earlier Load or Save
// left in it. Some tests rely on that to show that nothing stale is returned.
class PriceTableTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The program kind is a static setting, shared by all INI objects of the process. TearDown
    // puts Standard back so that tests run later do not inherit this one.
    AddsIni::SetProgramKind(AddsIni::ProgramKind::Tessardo);
    folder_ = ospath::SuiteForm(dir_.string()) + "\\";
  }
  void TearDown() override {
    AddsIni::SetProgramKind(AddsIni::ProgramKind::Standard);
    TempDirTest::TearDown();
  }
  std::string Get(const std::string& rel) const {
    std::string s;
    osfile::ReadAll(Path(rel), s);
    return s;
  }
  void Put(const std::string& rel, const std::string& content) const {
    ASSERT_TRUE(osfile::WriteAtomic(Path(rel), content));
  }
  // Six slots in the order of the concepts; slot 2, the tolls, has no price. The others cover what
  // a user may type: "12.5" and "2,25" for the two separators, "" and "abc" for no amount, "-3"
  // for a sign, "1.23456" for too many decimals and "7,0000" for zeros to be cut. After a save and
  // a load the inside prices read 12.5, 2.25, "", 0, -3 and 1.2346, in the locale's form.
  static PriceTable Sample() {
    PriceTable t;
    t.charged = {true, false, true, false, true, true};
    t.inside = {"12.5", "2,25", "", "abc", "-3", "1.23456"};
    t.outside = {"20", "", "", "0.5", "00.00", "7,0000"};
    return t;
  }
  std::string folder_;
  PriceTableFile file_;
};

}  // namespace

TEST(PriceNames, SuffixFromTheQualification) {
  // "*" and an empty text both mean no qualification. One side alone gives the same suffix
  // whichever side it is, and two sides are joined with a slash. The suffix brings its own leading
  // blank, so it can be put straight after a section name: "Valido" and " Traslado" make "Valido
  // Traslado".
  struct Case {
    const char *initial, *final, *suffix;
  } cases[] = {
      {"*", "*", ""},
      {"Traslado", "*", " Traslado"},
      {"*", "Traslado", " Traslado"},  // one side alone is not recorded
      {"*", "Remolque F/de Zona", " Remolque F/de Zona"},
      {"Traslado", "Remolque F/de Zona", " Traslado/Remolque F/de Zona"},
      {"", "", ""},
      {"Asistencia", "", " Asistencia"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ModOstrevo::PriceSuffix(c.initial, c.final), c.suffix) << c.initial << "|" << c.final;
  ModOstrevo::PriceSections s = ModOstrevo::PriceSectionNames("Traslado", "Remolque F/de Zona");
  EXPECT_EQ(s.flag, "Valido Traslado/Remolque F/de Zona");
  EXPECT_EQ(s.inside, "Dentro Radio Movida Urbana Traslado/Remolque F/de Zona");
  EXPECT_EQ(s.outside, "Fuera Radio Movida Urbana Traslado/Remolque F/de Zona");
}

TEST(PriceNames, AmountsInTheUserFormWithFourDecimals) {
  // "0,00005" lies exactly halfway between 0 and 0.0001 and gives "0", where rounding halves up
  // would give 0.0001. "1.23456" is no such tie and goes up to 1.2346. Text that is no plain
  // number, such as "1.2.3" or "1e3", counts as 0, and blanks around a number are ignored.
  struct Case {
    const char* box;
    const char* text;
  } cases[] = {
      {"12.50", "12{d}5"}, {"12,50", "12{d}5"}, {"7.5", "7{d}5"}, {"00.00", "0"},
      {"", "0"},           {"abc", "0"},        {"-3", "-3"},     {"1.23456", "1{d}2346"},
      {"0,00005", "0"},    {"1.2.3", "0"},      {"  42 ", "42"},  {"1e3", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(AmountText(c.box), Localised(c.text)) << c.box;
}

TEST(PriceNames, FileNameFollowsTheSuiteRuleAndStaysInTheFolder) {
  // Characters that a file name cannot hold turn into one underscore apiece, so "A/B: C" gives
  // "A_B_ C" with its blank kept, and the six signs after the q give six underscores. Dots stay as
  // they are.
  const std::string folder = "/srv/ostrevo\\";
  struct Case {
    std::string company, file;
  } cases[] = {
      {"A/B: C", "A_B_ C.def"},
      {"GenPrecios", "GenPrecios.def"},
      {"..\\..\\Windows\\x", ".._.._Windows_x.def"},
      {"../../etc/passwd", ".._.._etc_passwd.def"},
      {"C:\\Travesol.ini", "C__Travesol.ini.def"},
      {"\\\\PC1\\share", "__PC1_share.def"},
      {"q?*\"<>|", "q______.def"},
      {W("Compañía"), W("Compañía.def")},
  };
  for (const Case& c : cases) {
    const std::string path = PriceTablePath(folder, c.company);
    EXPECT_EQ(path, folder + c.file) << c.company;
    // The dots left in ".._.._etc_passwd.def" do not climb out of the folder, since no separator
    // stands behind them any more. The path is taken to the host's form first, because
    // std::filesystem on a POSIX host would not see a backslash as a separator.
    EXPECT_EQ(fs::path(ospath::Native(path)).parent_path(), fs::path("/srv/ostrevo")) << c.company;
  }
  // A NUL would cut the name short at the operating system (a company
  // "Travesol.ini" NUL ... would write into the configuration file).
  EXPECT_EQ(PriceTablePath(folder, std::string("Travesol.ini\0x", 14)), "");
  EXPECT_EQ(PriceTablePath(folder, "Dos\nLineas"), "");
}

TEST_F(PriceTableTest, NoFileOrNoTableShowsNothingChargedAndZeroPrices) {
  // The first load has no qualification and the second a one-sided one; with no Norte.def on the
  // disk both must give the same empty table.
  for (const PriceTable& t :
       {file_.Load(folder_, "Norte", "*", "*"), file_.Load(folder_, "Norte", "Traslado", "*")}) {
    for (size_t i = 0; i < kPriceConcepts; ++i) {
      EXPECT_FALSE(t.charged[i]) << i;
      // A concept without a price key has no price boxes, so its texts stay empty instead of "0".
      EXPECT_EQ(t.inside[i], ModOstrevo::PriceConcepts()[i].priceKey ? "0" : "") << i;
      EXPECT_EQ(t.outside[i], ModOstrevo::PriceConcepts()[i].priceKey ? "0" : "") << i;
    }
  }
  EXPECT_FALSE(fs::exists(Path("Norte.def")));  // a load creates nothing
  PriceTable cleared = ClearedPrices();
  // Cleared prices read "00.00" and loaded ones "0". The window tests use this difference to tell
  // whether a table was read from the disk.
  EXPECT_EQ(cleared.inside[0], "00.00");
  EXPECT_EQ(cleared.outside[5], "00.00");
  EXPECT_EQ(cleared.inside[2], "");  // tolls have no boxes
}

TEST_F(PriceTableTest, ClearedTableSavedIntoANewFileInTableOrder) {
  // A save into a new file writes sixteen keys: six flags, then five prices inside and five
  // outside the area. "Peajes" has a flag but no price, so it shows up in the first section alone.
  // The "00.00" of the cleared table is written as "0".
  ASSERT_TRUE(file_.Save(folder_, "A/B: C", "*", "*", ClearedPrices()));
  EXPECT_EQ(Get("A_B_ C.def"),
            "[Valido]\r\n"
            "Movida Urbana=0\r\n"
            "Kms. Adicionales=0\r\n"
            "Peajes=0\r\n"
            "Kms. Adicionales Camino=0\r\n"
            "Adicional Demora=0\r\n"
            "Horas Rescate=0\r\n"
            "\r\n"
            "[Dentro Radio Movida Urbana]\r\n"
            "Precio Movida Urbana=0\r\n"
            "Precio Km. Adicional=0\r\n"
            "Precio Km. Adicional Camino=0\r\n"
            "Precio Hora Adicional Demora=0\r\n"
            "Precio Hora Adicional Rescate=0\r\n"
            "\r\n"
            "[Fuera Radio Movida Urbana]\r\n"
            "Precio Movida Urbana=0\r\n"
            "Precio Km. Adicional=0\r\n"
            "Precio Km. Adicional Camino=0\r\n"
            "Precio Hora Adicional Demora=0\r\n"
            "Precio Hora Adicional Rescate=0\r\n");
}

TEST_F(PriceTableTest, SaveAndLoadRoundTripPerQualificationKeepingOtherSections) {
  // The file already holds a foreign section and the flags of another qualification. Both must
  // come through the two saves that follow.
  Put("Norte.def", "[Notas]\r\nAutor=Ana\r\n[Valido Asistencia]\r\nMovida Urbana=1\r\n");
  ASSERT_TRUE(file_.Save(folder_, "Norte", "Traslado", "Remolque F/de Zona", Sample()));
  // The cleared table is saved last on purpose: its sections have no suffix, so the ones just
  // written for Traslado/Remolque F/de Zona must keep their values.
  ASSERT_TRUE(file_.Save(folder_, "Norte", "*", "*", ClearedPrices()));

  PriceTable t = file_.Load(folder_, "Norte", "Traslado", "Remolque F/de Zona");
  EXPECT_EQ(t.charged, (std::array<bool, kPriceConcepts>{true, false, true, false, true, true}));
  EXPECT_EQ(t.inside, (std::array<std::string, kPriceConcepts>{Localised("12{d}5"), Localised("2{d}25"), "",
                                                               "0", "-3", Localised("1{d}2346")}));
  EXPECT_EQ(t.outside,
            (std::array<std::string, kPriceConcepts>{"20", "0", "", Localised("0{d}5"), "0", "7"}));
  PriceTable any = file_.Load(folder_, "Norte", "*", "*");
  for (size_t i = 0; i < kPriceConcepts; ++i) EXPECT_FALSE(any.charged[i]);
  // A one-sided qualification reads the same sections from either side.
  EXPECT_TRUE(file_.Load(folder_, "Norte", "Asistencia", "*").charged[0]);
  EXPECT_TRUE(file_.Load(folder_, "Norte", "*", "Asistencia").charged[0]);

  // A second reader checks the file by section and key, so the test does not rest on Load undoing
  // what Save did.
  clsINI ini;
  ini.ReadIniFile(Path("Norte.def"));
  std::string key = "Autor";
  EXPECT_EQ(ini.ReadFrom("Notas", key, "-"), "Ana");
  key = "Precio Movida Urbana";
  // The default "-" is not what a save writes for an amount or a flag, so a missing key cannot
  // pass for a stored one.
  EXPECT_EQ(ini.ReadFrom("Dentro Radio Movida Urbana Traslado/Remolque F/de Zona", key, "-"),
            Localised("12{d}5"));
  key = "Peajes";
  EXPECT_EQ(ini.ReadFrom("Valido Traslado/Remolque F/de Zona", key, "-"), "1");
}

TEST_F(PriceTableTest, FlagsAreTickedOnlyByOneAndEveryLoadReadsTheFileAfresh) {
  // Of the four flags in the file only "1" counts, with or without blanks around it; "2", "1.0"
  // and "si" leave the box unticked, and so do the two flags that are missing. The price "x" reads
  // as 0.
  Put("Sur.def",
      "[Valido]\r\nMovida Urbana=  1  \r\nKms. Adicionales=2\r\nPeajes=1.0\r\nHoras Rescate=si\r\n"
      "[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=12.50\r\nPrecio Km. Adicional=x\r\n");
  PriceTable t = file_.Load(folder_, "Sur", "*", "*");
  EXPECT_EQ(t.charged, (std::array<bool, kPriceConcepts>{true, false, false, false, false, false}));
  EXPECT_EQ(t.inside[0], Localised("12{d}5"));
  EXPECT_EQ(t.inside[1], "0");

  // Another program changes the file: the next load sees it.
  Put("Sur.def", "[Valido]\r\nMovida Urbana=0\r\n[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=3\r\n");
  // Same object, same company and same file name as before: contents held in memory from the first
  // load would still give 12.5 and a ticked flag here.
  t = file_.Load(folder_, "Sur", "*", "*");
  EXPECT_FALSE(t.charged[0]);
  EXPECT_EQ(t.inside[0], "3");
}

TEST_F(PriceTableTest, TheConfigurationFileOfTheSharedInstanceIsNeverDisturbed) {
  AddsCore& shared = AddsCore::Shared();
  const std::string travesol = folder_ + "Travesol.ini";
  shared.INI_SetFileName(travesol);
  // One setting is written before the price table is used and another after it. Both must land in
  // Travesol.ini, which shows that the price file works on an INI instance of its own and does not
  // switch the file of the shared one.
  shared.INI_PutString("General", "Minutos para Alarma por demorados", "60");
  ASSERT_TRUE(file_.Save(folder_, "Norte", "*", "*", Sample()));
  // This load leaves the price file's own instance naming GenPrecios.def, which the check further
  // down looks for.
  file_.Load(folder_, "GenPrecios", "*", "*");
  EXPECT_EQ(shared.INI_FileName, travesol);
  EXPECT_NE(&file_.Ini(), &shared);
  shared.INI_PutString("Empresa Cliente", "Nombre", "Ostrevo");
  const std::string config = Get("Travesol.ini");
  EXPECT_NE(config.find("Minutos para Alarma por demorados=60\r\n"), std::string::npos) << config;
  EXPECT_NE(config.find("[Empresa Cliente]\r\nNombre=Ostrevo\r\n"), std::string::npos) << config;
  EXPECT_EQ(config.find("Movida"), std::string::npos) << config;
  EXPECT_EQ(Get("Norte.def").find("Empresa Cliente"), std::string::npos);
  EXPECT_EQ(file_.Ini().INI_FileName, folder_ + "GenPrecios.def");  // not switched back
  shared.INI_SetFileName("");
}

TEST_F(PriceTableTest, SavesThatDoNotReachTheDiskAreReported) {
  // A directory with the table's name stands where the file should go, so the write cannot take
  // effect.
  fs::create_directory(Path("Norte.def"));
  EXPECT_FALSE(file_.Save(folder_, "Norte", "*", "*", Sample()));
  // The name is 13 characters long with the NUL as its last. Save has to fail and must not create
  // the file named by the part before the NUL.
  EXPECT_FALSE(file_.Save(folder_, std::string("Travesol.ini\0", 13), "*", "*", Sample()));
  EXPECT_FALSE(fs::exists(Path("Travesol.ini")));
  EXPECT_FALSE(file_.Save(folder_ + "no existe\\", "Norte", "*", "*", Sample()));
}

TEST_F(PriceTableTest, AdministrationPricingReadsTheTablesWritten) {
  // LookupPrices is given no folder; it finds the tables through the program folder, a global set
  // here and emptied again at the end of the test.
  ModOstrevo::SetProgramFolder(ospath::SuiteForm(dir_.string()));
  ASSERT_TRUE(file_.Save(folder_, "Norte/Sur", "*", "*", Sample()));
  PriceTable traslado = ClearedPrices();
  traslado.inside[0] = "11";
  traslado.outside[0] = "21,75";
  ASSERT_TRUE(file_.Save(folder_, "Norte/Sur", "Traslado", "*", traslado));
  PriceTable both = ClearedPrices();
  // Slot 3 is the extra kilometre by road, which comes back as the "road" column in the cases
  // below.
  both.inside[3] = "4.4";
  ASSERT_TRUE(file_.Save(folder_, "Norte/Sur", "Traslado", "Remolque F/de Zona", both));
  PriceTable general = ClearedPrices();
  general.inside[0] = "5";
  ASSERT_TRUE(file_.Save(folder_, "GenPrecios", "*", "*", general));

  // The prices are listed without the tolls. Traslado with Asistencia has no sections of its own
  // and gets those of Traslado alone, 21.75 outside. Traslado with Remolque F/de Zona has its own
  // and they are used whole: its base price stays 0 and is not filled from the 11 of Traslado. A
  // company without a file falls back on GenPrecios, 5.
  struct Case {
    const char *company, *initial, *final;
    bool outside;
    std::string base, km, road, waiting, rescue;
  } cases[] = {
      {"Norte/Sur", "*", "*", false, Localised("12{d}5"), Localised("2{d}25"), "0", "-3",
       Localised("1{d}2346")},
      {"Norte/Sur", "*", "*", true, "20", "0", Localised("0{d}5"), "0", "7"},
      {"Norte/Sur", "Traslado", "*", false, "11", "0", "0", "0", "0"},
      {"Norte/Sur", "Traslado", "Asistencia", true, Localised("21{d}75"), "0", "0", "0", "0"},
      {"Norte/Sur", "Traslado", "Remolque F/de Zona", false, "0", "0", Localised("4{d}4"), "0", "0"},
      {"Sin Tabla", "*", "*", false, "5", "0", "0", "0", "0"},  // the general table
  };
  for (const Case& c : cases) {
    pellamar::UnitPrices p = pellamar::LookupPrices(c.company, c.initial, c.final, c.outside);
    EXPECT_EQ(p.movidaUrbana, c.base) << c.company << " " << c.initial << " " << c.final << " " << c.outside;
    EXPECT_EQ(p.kmAdicional, c.km) << c.company << " " << c.initial << " " << c.final;
    EXPECT_EQ(p.kmAdicionalCamino, c.road) << c.company << " " << c.initial << " " << c.final;
    EXPECT_EQ(p.horaDemora, c.waiting) << c.company << " " << c.initial << " " << c.final;
    EXPECT_EQ(p.horaRescate, c.rescue) << c.company << " " << c.initial << " " << c.final;
  }
  ModOstrevo::SetProgramFolder("");
}

TEST_F(PriceTableTest, EitherFormOfTheIniAccessGivesTheSameFile) {
  // The editor's form goes through the profile services, the suite's
  // other programs through the whole-file engine; the file is the same.
  ASSERT_TRUE(file_.Save(folder_, "Editor", "Traslado", "*", Sample()));
  // The kind is switched for the whole process, so it applies to both objects and has to be set
  // before each group of calls. Each form then reads the file that the other one wrote: Standard
  // reads "Editor" and Tessardo reads "Plain".
  AddsIni::SetProgramKind(AddsIni::ProgramKind::Standard);
  PriceTableFile plain;
  ASSERT_TRUE(plain.Save(folder_, "Plain", "Traslado", "*", Sample()));
  const PriceTable a = plain.Load(folder_, "Editor", "Traslado", "*");
  AddsIni::SetProgramKind(AddsIni::ProgramKind::Tessardo);
  const PriceTable b = file_.Load(folder_, "Plain", "Traslado", "*");
  EXPECT_EQ(a.charged, b.charged);
  EXPECT_EQ(a.inside, b.inside);
  EXPECT_EQ(a.outside, b.outside);
  // Two loads that found nothing would also be equal, so one flag and one price are checked for
  // their real values.
  EXPECT_TRUE(a.charged[0]);
  EXPECT_EQ(a.inside[0], Localised("12{d}5"));
}
