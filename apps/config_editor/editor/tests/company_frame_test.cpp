// Frame(6) inside the window: the company list and the price tables are
// loaded with the rest, follow the service lists, ask through the window's
// boxes and leave Travesol.ini the file that cmdGuardar writes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>

#include "apps/config_editor/company_prices/company_prices.h"
#include "apps/config_editor/editor/tests/tessardo_test_support.h"
#include "ui_helpers/base/input_box.h"
#include "ui_helpers/base/message_box.h"

namespace {

using Strings = std::vector<std::string>;

// Controls are found by object name below Frame[6], so renaming one or moving it to another frame
// makes findChild return null. Tests call Loaded() before using these lookups.
class CompanyFrameTest : public EditorTest {
 protected:
  QListWidget* Empresas() const { return window_->Frame[6]->findChild<QListWidget*>("Empresas"); }
  QComboBox* Choice(const char* name) const { return window_->Frame[6]->findChild<QComboBox*>(name); }
  // Declaring Items here hides the inherited one, which the using declaration brings back for list
  // widgets.
  static Strings Items(const QComboBox* c) {
    Strings s;
    for (int i = 0; i < c->count(); ++i) s.push_back(ui::S(c->itemText(i)));
    return s;
  }
  using EditorTest::Items;
};

TEST_F(CompanyFrameTest, LoadAllFillsTheFrameAndWritesTheDefaultCompany) {
  wnConfigurador& w = Loaded();
  ASSERT_NE(w.CompanyPrices(), nullptr);
  ASSERT_NE(Empresas(), nullptr);
  // findChild searches at any depth, so the direct parent is checked separately.
  EXPECT_EQ(Empresas()->parentWidget(), w.Frame[6]);
  EXPECT_EQ(Items(Empresas()), Strings{"Particular"});
  // The P ends the \xF4 escape; a name starting with A to F would be read as more hex digits.
  EXPECT_EQ(ReadBytes(Path("Empresas.dbs")), "000\xF4Particular\xF4\xF5");
  EXPECT_EQ(w.CompanyPrices()->ProgramFolder(), folder_ + "\\");
  EXPECT_EQ(Items(Choice("Empresas_ServIniciales")), (Strings{"*", "Asistencia", "Traslado"}));
  EXPECT_EQ(Items(Choice("Empresas_ServFinales")),
            (Strings{"*", "Cancelado por Error", "Mov. Grua c/Cargo", "Mov. Grua s/Cargo", "Puesta en Marcha",
                     "Remolque en Zona", "Remolque F/de Zona", "UML no reparo"}));
}

TEST_F(CompanyFrameTest, ANewServiceTypeRefillsTheChoicesAndDropsTheCompanySelection) {
  wnConfigurador& w = Loaded();
  Empresas()->setCurrentRow(0);
  EXPECT_EQ(ui::S(Choice("Empresas_ServIniciales")->currentText()), "*");
  // The script has to exist before the handler runs, since it supplies the input box's answer.
  ui::InputScript input({std::string("Auxilio")});
  w.ServiciosIniciales_Agregar_Click();
  // The new type is placed in order, not appended: Auxilio falls between Asistencia and Traslado.
  EXPECT_EQ(Items(Choice("Empresas_ServIniciales")), (Strings{"*", "Asistencia", "Auxilio", "Traslado"}));
  EXPECT_EQ(Empresas()->currentRow(), -1);
  EXPECT_EQ(Choice("Empresas_ServIniciales")->currentIndex(), -1);
}

TEST_F(CompanyFrameTest, CompaniesAreAskedForThroughTheWindowsBoxes) {
  wnConfigurador& w = Loaded();
  {
    ui::InputScript input({std::string("Norte")});
    w.Frame[6]->findChild<QPushButton*>("Empresas_Agregar")->click();
    // ASSERT stops the test here, so shown()[0] is not read from an empty list.
    ASSERT_EQ(input.shown().size(), 1u);
    EXPECT_EQ(input.shown()[0].prompt, "Nueva Empresa:");
    EXPECT_EQ(input.shown()[0].title, "Tessardo");
  }
  EXPECT_EQ(Items(Empresas()), (Strings{"Norte", "Particular"}));
  ui::MessageScript boxes({ui::MsgResult::Yes});
  // No row is selected by the test, so a question naming Norte also shows that adding a company
  // makes it the current one.
  w.Frame[6]->findChild<QPushButton*>("Empresas_Quitar")->click();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, W("Está seguro de eliminar la Empresa Norte?"));
  EXPECT_EQ(ReadBytes(Path("Empresas.dbs")), "000\xF4Particular\xF4\xF5");
}

TEST_F(CompanyFrameTest, APriceSaveBetweenTwoConfigurationSavesLeavesTravesolCurrent) {
  wnConfigurador& w = Loaded();
  w.SaveConfig();
  Empresas()->setCurrentRow(0);
  w.Frame[6]->findChild<QPushButton*>("Precios_Guardar")->click();
  EXPECT_NE(ReadBytes(Path("Particular.def")).find("[Valido]\r\nMovida Urbana=0\r\n"), std::string::npos);
  // A changed name lets the last checks tell the second configuration save from the first.
  w.General_Nombre->setText("Ostrevo Sur");
  w.SaveConfig();
  EXPECT_NE(ReadBytes(Ini()).find("[Empresa Cliente]\r\nNombre=Ostrevo Sur\r\n"), std::string::npos);
  // The price save must not redirect later configuration writes into the company's own file.
  EXPECT_EQ(ReadBytes(Path("Particular.def")).find("Empresa Cliente"), std::string::npos);
}

}  // namespace
