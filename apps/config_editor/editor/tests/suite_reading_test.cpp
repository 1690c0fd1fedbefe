// What the editor saves is what the suite's programs load: Travesol.ini
// and Empresas.dbs written through the window, read back by the suite's
// configuration loader.
#include <gtest/gtest.h>

#include "apps/config_editor/editor/tests/tessardo_test_support.h"
#include "suite_data/suite_config.h"
#include "test_support/suite/config_snapshot.h"
#include "ui_helpers/base/input_box.h"

namespace {

using Strings = std::vector<std::string>;

// Drives the editor's window, saves, and compares the ModOstrevo values that LoadConfig then takes
// from the same folder. Those values are globals that outlive a test, so Reset() runs in SetUp()
// and again before every further load. One test goes from the window to the loader, with options
// switched on and then off. The other starts from a handwritten INI file, which must load the same
// before and after the editor rewrites it.
class SuiteReadingTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    Reset();
  }
  // The loader adds to these lists.
  static void Reset() {
    ModOstrevo::AlternativeNames.clear();
    ModOstrevo::AlternativePaths.clear();
    ModOstrevo::ServiceConcepts.clear();
    ModOstrevo::ChargeConcepts.clear();
    ModOstrevo::ExpenseConcepts.clear();
    ModOstrevo::ZoneCodes.clear();
    ModOstrevo::BaseLines.clear();
  }

  ConfigSnapshot config_;
};

TEST_F(SuiteReadingTest, TheSuitesLoaderReadsWhatTheEditorSaved) {
  wnConfigurador& w = Loaded();
  // A folder typed without its final "\".
  w.Directorios[0]->setText(ui::Q(folder_ + "\\Cola\\Nuevos"));
  w.Destinos_Check->setChecked(true);
  for (auto [name, path] : {std::pair{"Taller", "\\\\PC2\\Taller\\"}, std::pair{"Acopio", "C:\\Acopio\\"}}) {
    w.Destinos_Nombre->setText(name);
    w.Destinos_Ruta->setText(path);
    w.Destinos_Agregar_Click();
  }
  {
    // The script answers the input boxes in order: "Auxilio" goes to the initial services,
    // "Rescate" to the final ones. The block ends its life before the save.
    ui::InputScript input({std::string("Auxilio"), std::string("Rescate")});
    w.ServiciosIniciales_Agregar_Click();
    w.ServiciosFinales_Agregar_Click();
  }
  w.Mensajes[1]->setPlainText(QString::fromUtf8("Anulado «Patente»"));
  w.General_AccesoUsuarios->setChecked(true);
  w.General_ServerSMS->setChecked(true);
  w.General_Nombre->setText(QString::fromUtf8("Grúas Norte"));
  w.cmdGuardar->click();

  std::string root = folder_;
  ModOstrevo::LoadConfig(root);
  // The path was typed without its last backslash, yet the loader must hand it out with one. The
  // three folders checked next were not touched and keep their places under Eventos.
  EXPECT_EQ(ModOstrevo::PendingFolder, folder_ + "\\Cola\\Nuevos\\");
  EXPECT_EQ(ModOstrevo::InProcessFolder, folder_ + "\\Eventos\\Proceso\\");
  EXPECT_EQ(ModOstrevo::HistoryFolder, folder_ + "\\Eventos\\Historico\\");
  EXPECT_EQ(ModOstrevo::PagingFolder, folder_ + "\\Eventos\\Mensajes\\");
  // Taller was added first but Acopio comes back first. The paths must follow the same order,
  // since a name and its path are matched by position.
  EXPECT_EQ(ModOstrevo::AlternativeNames, (Strings{"Acopio", "Taller"}));
  EXPECT_EQ(ModOstrevo::AlternativePaths, (Strings{"C:\\Acopio\\", "\\\\PC2\\Taller\\"}));
  // The new type appears between the two existing ones, in alphabetical order, not at the end.
  EXPECT_EQ(ModOstrevo::InitialServiceTypes, (Strings{"Asistencia", "Auxilio", "Traslado"}));
  EXPECT_EQ(ModOstrevo::FinalServiceTypes,
            (Strings{"Cancelado por Error", "Mov. Grua c/Cargo", "Mov. Grua s/Cargo", "Puesta en Marcha",
                     "Remolque en Zona", "Remolque F/de Zona", "Rescate", "UML no reparo"}));
  EXPECT_EQ(ModOstrevo::CancelMessageTemplate, W("Anulado «Patente»"));
  EXPECT_EQ(ModOstrevo::AssignMessageTemplate,
            W("Asignado «Patente»(«Vehiculo»):«Desperfecto»(«TipoServicioInicial») en «Ubicacion»"));
  EXPECT_TRUE(ModOstrevo::UserAccessEnabled);
  EXPECT_TRUE(ModOstrevo::SendingServer);
  EXPECT_EQ(ModOstrevo::OperatingFirmName, W("Grúas Norte"));
  EXPECT_EQ(ModOstrevo::CompanyNames, Strings{"Particular"});

  // Switched off again, the loader follows.
  Reset();
  // Reads the saved file back into the same window, so the switches are turned off from the stored
  // state.
  w.LoadAll();
  w.Destinos_Check->setChecked(false);
  w.General_AccesoUsuarios->setChecked(false);
  w.General_ServerSMS->setChecked(false);
  w.SaveConfig();
  ModOstrevo::LoadConfig(root);
  // Reset() emptied the list before this load, so empty here means the loader added no destination
  // while the check is off.
  EXPECT_TRUE(ModOstrevo::AlternativeNames.empty());
  EXPECT_FALSE(ModOstrevo::UserAccessEnabled);
  EXPECT_FALSE(ModOstrevo::SendingServer);
}

TEST_F(SuiteReadingTest, WhatTheLoaderReadsOnSurvivesTheEditorsRewrite) {
  // Yes/no keys in any case and more destinations than fit a short list.
  std::string file = "[Operador]\r\nMultiples Destinos=si\r\n";
  Strings names, paths;
  for (int n = 1; n <= 12; ++n) {
    // The zero keeps alphabetical and numeric order the same: without it "Destino 10" would sort
    // before "Destino 2" and the comparison after the rewrite could fail on order alone. The key
    // numbers stay unpadded.
    names.push_back("Destino " + std::string(n < 10 ? "0" : "") + std::to_string(n));
    paths.push_back("C:\\D" + std::to_string(n) + "\\");
    file += "Nombre Alternativa " + std::to_string(n) + "=" + names.back() + "\r\n";
    file += "Ruta Alternativa " + std::to_string(n) + "=" + paths.back() + "\r\n";
  }
  file += "[General]\r\nServidor de Envio=Si\r\n";
  WriteBytes(Ini(), file);
  std::string root = folder_;
  ModOstrevo::LoadConfig(root);
  // Proves that the loader accepts the handwritten file before the editor touches it, so a later
  // mismatch comes from the rewrite.
  ASSERT_EQ(ModOstrevo::AlternativeNames, names);
  ASSERT_TRUE(ModOstrevo::SendingServer);

  Loaded().SaveConfig();
  // Without this the second load would add to the first and give 24 names instead of 12.
  Reset();
  ModOstrevo::LoadConfig(root);
  EXPECT_EQ(ModOstrevo::AlternativeNames, names);
  EXPECT_EQ(ModOstrevo::AlternativePaths, paths);
  EXPECT_TRUE(ModOstrevo::SendingServer);
}

}  // namespace
