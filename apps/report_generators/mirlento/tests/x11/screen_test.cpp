// Mirlento's windows on the control room's screens, without a window
// manager and under openbox: the main window, the field dialog and the
// boxes they open, each inside the work area with every control within
// reach, none covering another, every caption whole.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <memory>

#include "apps/report_generators/mirlento/profile_dialog.h"
#include "apps/report_generators/mirlento/wn_principal.h"
#include "suite_data/service_line.h"
#include "test_support/gui/desktop.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"

namespace {

using testing_support::MisfitsOnScreen;
using testing_support::NextModalOnScreen;

class MirlentoScreenTest : public TempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    START_DESKTOP(desktop_);
    std::filesystem::create_directories(Path("Cias"));
    std::filesystem::current_path(Path("Cias"));
    AddsIni::SetExecutableName("Mirlento");
    // The longest count a summary list carries, and no stored profile: the
    // start asks nothing.
    ServiceRecord r;
    r.Empresa = "A";
    std::ofstream(Path("Cias/Master.lst"), std::ios::binary)
        << "20101018175245\t20101001000000\t20101031235959\t\t\t\t32767\r\n"
        << ModOstrevo::ServiceToLine(r) << "\r\n";
    for (int i = 1; i <= 20; ++i)
      Adds::Shared().Var_VariableSet("Perfil " + std::to_string(i), "", "Mirlento");
    window_ = std::make_unique<wnPrincipal>(Path("Cias"));
    // Shorter than the program's own pause, long enough for a window
    // manager to let go of the window that the start hides at once before
    // it is shown again.
    window_->StartPause = 0.5;
    window_->EndProgram = [] {};
  }
  void TearDown() override {
    window_.reset();
    desktop_.reset();
    TempDirTest::TearDown();
  }
  bool Managed() const { return GetParam(); }

  std::unique_ptr<testing_support::Desktop> desktop_;
  std::unique_ptr<wnPrincipal> window_;
};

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
  d->show();
  NextModalOnScreen nameBox(Managed());
  d->cmdAgregar->click();
  EXPECT_EQ(nameBox.misfits(), "");
  d->hide();
}

TEST_P(MirlentoScreenTest, TheReportQuestionAndTheFolderDialogFitTheScreen) {
  Adds::Shared().Var_VariableSet("Perfil 1", "Mensual", "Mirlento");
  {
    NextModalOnScreen question(Managed());
    window_->Start("");
    EXPECT_EQ(question.misfits(), "");
  }
  ASSERT_TRUE(testing_support::ShowSettled(window_.get(), Managed()));
  window_->ReportName = "Mensual.xls";
  NextModalOnScreen folders(Managed());
  window_->cmdFichero->click();
  EXPECT_EQ(folders.misfits(), "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, MirlentoScreenTest, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
