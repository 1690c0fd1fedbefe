// The editor's window on the control room's screens, without a window
// manager and under openbox: inside the work area, every control within
// reach, none covering another, every caption whole; the boxes it opens too.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <functional>

#include "apps/config_editor/editor/tests/tessardo_test_support.h"
#include "test_support/gui/desktop.h"

namespace {

class EditorScreenTest : public EditorTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    START_DESKTOP(desktop_);
  }
  void TearDown() override {
    window_.reset();
    desktop_.reset();
    EditorTest::TearDown();
  }
  std::unique_ptr<testing_support::Desktop> desktop_;
};

TEST_P(EditorScreenTest, TheWindowFitsTheScreen) {
  window_ = std::make_unique<wnConfigurador>();
  wnConfigurador& w = *window_;
  ASSERT_TRUE(w.Start(""));
  EXPECT_EQ(testing_support::MisfitsOnScreen(&w, GetParam()), "");
  // The placeholders' list shows several whole, uncut rows to drag from.
  const QListWidget* campos = w.Mensajes_Campos;
  EXPECT_GE(campos->viewport()->height() / campos->sizeHintForRow(0), 5);
  EXPECT_EQ(testing_support::Describe(testing_support::ItemsThatDoNotFit(campos, &w)), "");
}

// A destination on a second control-room PC, as the folder choice gives
// it: its row in the list and its path in the path box show whole.
TEST_P(EditorScreenTest, ADestinationShowsWholeInTheListAndItsBoxes) {
  WriteBytes(Ini(),
             "[Operador]\r\nMultiples Destinos=SI\r\nNombre Alternativa 1=Base Norte\r\n"
             "Ruta Alternativa 1=\\\\PC-CENTRAL\\Ostrevo\\Eventos\\Nuevos\\\r\n");
  window_ = std::make_unique<wnConfigurador>();
  wnConfigurador& w = *window_;
  ASSERT_TRUE(w.Start(""));
  ASSERT_TRUE(testing_support::ShowSettled(&w, GetParam()));
  ASSERT_EQ(w.Destinos->count(), 1);
  w.Destinos->setCurrentRow(0);
  ASSERT_EQ(Text(w.Destinos_Ruta), "\\\\PC-CENTRAL\\Ostrevo\\Eventos\\Nuevos\\");
  EXPECT_EQ(testing_support::Describe(testing_support::ItemsThatDoNotFit(w.Destinos, &w)), "");
  EXPECT_FALSE(w.Destinos->horizontalScrollBar()->isVisible());
  for (const QLineEdit* box : {w.Destinos_Nombre, w.Destinos_Ruta})
    EXPECT_LE(testing_support::TextOverflow(box, box->text()), 0)
        << box->objectName().toStdString() << ": " << box->text().toStdString() << " in " << box->width()
        << " px";
  EXPECT_EQ(testing_support::MisfitsOnScreen(&w, GetParam()), "");
}

TEST_P(EditorScreenTest, ItsTextBoxQuestionAndFolderDialogFitTheScreen) {
  window_ = std::make_unique<wnConfigurador>();
  wnConfigurador& w = *window_;
  ASSERT_TRUE(w.Start(""));
  ASSERT_TRUE(testing_support::ShowSettled(&w, GetParam()));
  struct Case {
    const char* what;
    std::function<void()> open;
  } cases[] = {{"Nuevo Color", [&] { w.Colores_Agregar_Click(); }},
               {"eliminar el color",
                [&] {
                  w.Colores->setCurrentRow(0);
                  w.Colores_Quitar_Click();
                }},
               {"carpeta", [&] { w.Directorios_Browse[0]->click(); }}};
  for (const Case& c : cases) {
    testing_support::NextModalOnScreen box(GetParam());
    c.open();
    EXPECT_EQ(box.misfits(), "") << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, EditorScreenTest, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
