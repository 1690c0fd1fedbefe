/*
 * Checks the field dictionary and the profiles built on it. Field numbers run from 1 to 46, one
 * above their place in the caption list, and 0 means no field. ReportProfiles keeps profile names,
 * field flags and remembered positions as variables of the Mirlento program through AddsCore,
 * which stores them in registro.cfg. The tests therefore write through one side and read through
 * the other, to pin the stored keys and texts as well as the results.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "apps/report_generators/mirlento/logic/report_fields.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "test_support/temp_dir.h"

namespace {

using mirlento::ReportProfiles;

class ReportProfilesTest : public TempDirTest {
 protected:
  // The base class must make the temporary folder before the change into it. Gtest builds the
  // members earlier still, so adds_ exists before the folder changes, and the tests rely on
  // registro.cfg being found in the temporary folder all the same.
  void SetUp() override {
    TempDirTest::SetUp();
    Chdir();
  }
  // Read as binary so that the bytes are compared as stored.
  std::string Registro() {
    std::ifstream in(Path("registro.cfg"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  AddsCore adds_;
  // Declared after adds_, which it is given: members are built in this order and destroyed in
  // reverse.
  ReportProfiles profiles_{adds_, "Mirlento", mirlento::FieldCaptions()};
};

TEST(FieldDictionary, CaptionsAndHeaderCells) {
  const auto& f = mirlento::FieldCaptions();
  ASSERT_EQ(f.size(), 46u);
  EXPECT_EQ(f[0], "Nro. Item");
  EXPECT_EQ(f[3], W("Teléfono"));
  EXPECT_EQ(f[16], W("Histórico"));
  EXPECT_EQ(f[33], "$Km.Adic.Camino");
  EXPECT_EQ(f[38], "Resumen Final");
  EXPECT_EQ(f[45], "Adic. Gasto");
  const struct {
    int field;
    std::vector<std::string> cells;
  } cases[] = {
      {1, {"Nro. Item"}},
      {19, {"Fecha Inicio", "Hora Inicio"}},
      {23, {"Hora Asignado", "Demora Asignado", "Demora Arribo Movil"}},
      {24, {"Hora Llegada", "Demora Llegada"}},
      {25, {"Hora Final", "Demora Trabajo", "Demora Total"}},
      {39, {"Resumen Final"}},
      {40, {"U.Carga", "U.Asignacion", "U.Finalizacion", "U.Precio"}},
      {41, {"ID Origen", "ID Destino"}},
      {42, {"Km.Inicio", "Km.Llegada", "Km.Final"}},
      {44, {"Adic. Servicio"}},
      {0, {}},
      {47, {}},
  };
  // One field can take several columns: 23 takes three and 40 takes four, which shifts the fields
  // to their right. Numbers outside 1 to 46 give no cells.
  for (const auto& c : cases) EXPECT_EQ(mirlento::FieldHeaderCells(c.field), c.cells) << c.field;
}

TEST(FieldDictionary, NameToIdxAndBack) {
  const auto& f = mirlento::FieldCaptions();
  EXPECT_EQ(mirlento::Fields_NameToIdx(f, "Resumen Final"), 39);
  EXPECT_EQ(mirlento::Fields_NameToIdx(f, "Nro. Item"), 1);
  EXPECT_EQ(mirlento::Fields_NameToIdx(f, "resumen final"), 0);  // exact captions only
  EXPECT_EQ(mirlento::Fields_NameToIdx(f, ""), 0);
  EXPECT_EQ(mirlento::Fields_IdxToName(f, 37), "$ Total");
  EXPECT_EQ(mirlento::Fields_IdxToName(f, 0), "");
  EXPECT_EQ(mirlento::Fields_IdxToName(f, 47), "");
}

// Saving a shorter list must also empty the slots it no longer fills. After five names and then
// four, slot 4 holds E and slot 5 is empty; otherwise E would be listed twice.
TEST_F(ReportProfilesTest, NamesAreStoredInOrderAndEmptiedUpToTwenty) {
  ASSERT_TRUE(profiles_.SaveNames({"A", "B", "C", "D", "E"}));
  EXPECT_EQ(profiles_.LoadNames(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  ASSERT_TRUE(profiles_.SaveNames({"A", "C", "D", "E"}));
  EXPECT_EQ(profiles_.LoadNames(), (std::vector<std::string>{"A", "C", "D", "E"}));
  AddsCore fresh;  // reads the file anew
  EXPECT_EQ(fresh.Var_VariableGet("Perfil 4", "Mirlento"), "E");
  EXPECT_EQ(fresh.Var_VariableGet("Perfil 5", "Mirlento"), "");
  EXPECT_NE(Registro().find("[Mirlento - Global]"), std::string::npos);
  ASSERT_TRUE(profiles_.SaveNames({}));
  EXPECT_TRUE(profiles_.LoadNames().empty());
}

// Slots 1 and 3 to 19 are unset here, yet the names behind them are found. Slot 21 is past the
// limit and is not read.
TEST_F(ReportProfilesTest, GapsInStoredNamesAreSkipped) {
  adds_.Var_VariableSet("Perfil 2", "Mensual", "Mirlento");
  adds_.Var_VariableSet("Perfil 20", "Anual", "Mirlento");
  adds_.Var_VariableSet("Perfil 21", "Perdido", "Mirlento");
  EXPECT_EQ(profiles_.LoadNames(), (std::vector<std::string>{"Mensual", "Anual"}));
}

TEST_F(ReportProfilesTest, ATwentyFirstProfileIsRefusedAndNothingIsWritten) {
  std::vector<std::string> names;
  for (int i = 1; i <= 20; ++i) names.push_back("P" + std::to_string(100 + i));
  ASSERT_TRUE(profiles_.SaveNames(names));
  std::vector<std::string> more = names;
  // Put in front, so that even a partly written list would show: slot 1 would change from P101 to
  // A nuevo.
  more.insert(more.begin(), "A nuevo");
  EXPECT_FALSE(profiles_.SaveNames(more));
  EXPECT_EQ(profiles_.LoadNames(), names);
}

// The field argument is read and written back: a caption goes in and its number comes out as text,
// here 39. An unknown caption comes back empty and reads as not shown. The overload with a plain
// number leaves its argument alone.
TEST_F(ReportProfilesTest, FieldFlagsByIndexOrCaption) {
  std::string field = "Resumen Final";
  EXPECT_TRUE(profiles_.Fields_SaveSetting("A", field, true));
  EXPECT_EQ(field, "39");
  EXPECT_EQ(adds_.Var_VariableGet("Perfil A - 39", "Mirlento"), "TRUE");
  std::string again = "Resumen Final";
  EXPECT_TRUE(profiles_.Fields_LoadSetting("A", again));
  EXPECT_EQ(again, "39");
  std::string unknown = "No existe";
  EXPECT_FALSE(profiles_.Fields_LoadSetting("A", unknown));
  EXPECT_EQ(unknown, "");

  profiles_.Fields_SaveSetting("A", 5, false);
  EXPECT_EQ(adds_.Var_VariableGet("Perfil A - 5", "Mirlento"), "FALSE");
  EXPECT_FALSE(profiles_.Fields_LoadSetting("A", 5));
}

TEST_F(ReportProfilesTest, OnlyTheExactTextTrueShowsAField) {
  const struct {
    const char* stored;
    bool shown;
  } cases[] = {{"TRUE", true}, {"true", false}, {"True", false}, {"1", false}, {"", false}, {"FALSE", false}};
  for (const auto& c : cases) {
    adds_.Var_VariableSet("Perfil M - 7", c.stored, "Mirlento");
    EXPECT_EQ(profiles_.Fields_LoadSetting("M", 7), c.shown) << c.stored;
  }
}

// Saved as 39, 19, 27 and returned as 19, 27, 39, the order BuildSheet expects. A flag stored as
// FALSE and the flag of another profile must not appear.
TEST_F(ReportProfilesTest, SelectedFieldsAscending) {
  for (int f : {39, 19, 27}) profiles_.Fields_SaveSetting("Mensual", f, true);
  profiles_.Fields_SaveSetting("Mensual", 20, false);
  profiles_.Fields_SaveSetting("Otro", 1, true);
  EXPECT_EQ(profiles_.SelectedFields("Mensual"), (std::vector<int>{19, 27, 39}));
  EXPECT_TRUE(profiles_.SelectedFields("Nadie").empty());
  // Profiles with accented names are kept byte for byte.
  profiles_.Fields_SaveSetting(W("Año"), 2, true);
  EXPECT_EQ(profiles_.SelectedFields(W("Año")), std::vector<int>{2});
}

// The stored text is read by its leading number: a space before it and letters after it are
// ignored, and text without a number gives 0, the same as an unset variable. Negative values come
// back as they are, so callers must check the range.
TEST_F(ReportProfilesTest, RememberedPositions) {
  EXPECT_EQ(profiles_.RememberedPosition("Tipo Perfil"), 0);
  profiles_.RememberPosition("Tipo Perfil", 2);
  EXPECT_EQ(profiles_.RememberedPosition("Tipo Perfil"), 2);
  const struct {
    const char* stored;
    int position;
  } cases[] = {{"3", 3}, {" 1", 1}, {"2x", 2}, {"abc", 0}, {"", 0}, {"-1", -1}};
  for (const auto& c : cases) {
    adds_.Var_VariableSet("Tipo Nombre", c.stored, "Mirlento");
    EXPECT_EQ(profiles_.RememberedPosition("Tipo Nombre"), c.position) << c.stored;
  }
}

}  // namespace
