// Mirlento's windows on the control room's screens, without a window
// manager and under openbox: the main window, the field dialog and the
// boxes they open, each inside the work area with every control within
// reach, none covering another, every caption whole.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <memory>

#include "apps/report_generators/mirlento/profile_dialog.h"
#include "apps/report_generators/mirlento/tests/x11/mirlento_on_x.h"
#include "apps/report_generators/mirlento/wn_principal.h"
#include "test_support/gui/desktop.h"
#include "ui_helpers/adds.h"

namespace {

using testing_support::MisfitsOnScreen;
using testing_support::NextModalOnScreen;

// Each test runs Start, then measures the window or a box opened from it, an empty misfits string
// being the pass. A modal box can hold up the call that opens it, so NextModalOnScreen is made
// before that click or Start, and its misfits are read after the call returns.
class MirlentoScreenTest : public MirlentoOnXTest {};

TEST_P(MirlentoScreenTest, TheMainWindowFitsTheScreen) {
  window_->Start("");
  EXPECT_EQ(MisfitsOnScreen(window_.get(), Managed()), "");
}

TEST_P(MirlentoScreenTest, EveryNameSchemeShowsWholeInItsBox) {
  window_->Start("");
  ASSERT_TRUE(testing_support::ShowSettled(window_.get(), Managed()));
  QComboBox* schemes = window_->ComboTipoNombre;
  ASSERT_EQ(schemes->count(), 4);
  for (int i = 0; i < schemes->count(); ++i) {
    // setCurrentIndex does not emit activated, so ComboTipoNombre_Click does not run and the
    // remembered scheme stays as it was.
    schemes->setCurrentIndex(i);
    EXPECT_LE(testing_support::TextOverflow(schemes, schemes->currentText()), 0)
        << schemes->currentText().toStdString() << " in " << schemes->width() << " px";
  }
  EXPECT_EQ(MisfitsOnScreen(window_.get(), Managed()), "");
}

TEST_P(MirlentoScreenTest, TheFieldDialogAndItsNameBoxFitTheScreen) {
  window_->Start("");
  ASSERT_TRUE(testing_support::ShowSettled(window_.get(), Managed()));
  {
    NextModalOnScreen dialog(Managed());
    window_->cmdSeleccionCampos->click();
    EXPECT_EQ(dialog.misfits(), "");
  }
  Dialog* d = window_->ProfileDialog();
  // exec() has returned by now; show() does not block, so the test itself can click cmdAgregar.
  d->show();
  NextModalOnScreen nameBox(Managed());
  d->cmdAgregar->click();
  EXPECT_EQ(nameBox.misfits(), "");
  d->hide();
}

TEST_P(MirlentoScreenTest, TheReportQuestionAndTheFolderDialogFitTheScreen) {
  // With no profile in the list, SelectProfile returns before the report question.
  Adds::Shared().Var_VariableSet("Perfil 1", "Mensual", "Mirlento");
  {
    NextModalOnScreen question(Managed());
    window_->Start("");
    EXPECT_EQ(question.misfits(), "");
  }
  ASSERT_TRUE(testing_support::ShowSettled(window_.get(), Managed()));
  // Set after Start, which may assign ReportName itself; while it is empty, cmdFichero_Click shows
  // an error box instead of the folder dialog.
  window_->ReportName = "Mensual.xls";
  NextModalOnScreen folders(Managed());
  window_->cmdFichero->click();
  EXPECT_EQ(folders.misfits(), "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, MirlentoScreenTest, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
