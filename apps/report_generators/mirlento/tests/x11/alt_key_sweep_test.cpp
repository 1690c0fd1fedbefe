// Mirlento's Alt keys pressed through the X server (xdotool), without a
// window manager and under openbox: each key that the main window, the
// field dialog, the profile's name box and the folder dialog show reaches
// that window's own control, and nothing of another window.
#include "test_support/gui/alt_key_sweep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/report_generators/mirlento/profile_dialog.h"
#include "apps/report_generators/mirlento/wn_principal.h"
#include "suite_data/service_line.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wait.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/adds.h"

namespace {

using testing_support::HoldsTheKeyboard;
using testing_support::SweepAltKeys;
using testing_support::SweepNextModal;
using testing_support::WaitFor;

class MirlentoAltKeys : public TempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    std::filesystem::create_directories(Path("Cias"));
    std::filesystem::current_path(Path("Cias"));
    AddsIni::SetExecutableName("Mirlento");
    // A summary list of one service, and no stored profile: the start asks
    // nothing.
    ServiceRecord r;
    r.Empresa = "A";
    std::ofstream(Path("Cias/Master.lst"), std::ios::binary)
        << "20101018175245\t20101001000000\t20101031235959\t\t\t\t1\r\n"
        << ModOstrevo::ServiceToLine(r) << "\r\n";
    for (int i = 1; i <= 20; ++i)
      Adds::Shared().Var_VariableSet("Perfil " + std::to_string(i), "", "Mirlento");
    window_ = std::make_unique<wnPrincipal>(Path("Cias"));
    window_->StartPause = 0.5;
    window_->EndProgram = [] {};
  }
  void TearDown() override {
    window_.reset();
    desktop_.reset();
    TempDirTest::TearDown();
  }
  std::string Sweep(QWidget* w) {
    if (!WaitFor([&] { return HoldsTheKeyboard(w); }))
      return testing_support::NameOf(w) + " holds no keyboard\n";
    return SweepAltKeys(w, &keys_);
  }

  std::vector<std::string> keys_;
  std::unique_ptr<testing_support::Desktop> desktop_;
  std::unique_ptr<wnPrincipal> window_;
};

TEST_P(MirlentoAltKeys, EachKeyOfEachWindowReachesItsOwnControl) {
  window_->Start("");
  ASSERT_TRUE(testing_support::ShowSettled(window_.get(), GetParam()));
  window_->activateWindow();
  const auto sweep = [this](QWidget* w) { return Sweep(w); };
  EXPECT_EQ(sweep(window_.get()), "");
  EXPECT_FALSE(keys_.empty()) << "no Alt key found in the main window";
  // The field dialog, and the name box of a new profile over it.
  std::string nameBox = "not opened";
  EXPECT_EQ(SweepNextModal([&] { window_->cmdSeleccionCampos->click(); },
                           [&](QWidget* d) {
                             std::string out = sweep(d);
                             nameBox = SweepNextModal([&] { window_->ProfileDialog()->cmdAgregar->click(); },
                                                      sweep);
                             return out;
                           }),
            "");
  EXPECT_EQ(nameBox, "");
  // The folder dialog of "&Fichero", once a report is there to copy.
  window_->ReportName = "Mensual.xls";
  window_->cmdFichero->setEnabled(true);
  EXPECT_EQ(SweepNextModal([&] { window_->cmdFichero->click(); }, sweep), "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, MirlentoAltKeys, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
