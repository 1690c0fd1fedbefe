// Mirlento's Alt keys pressed through the X server (xdotool), without a
// window manager and under openbox: each key that the main window, the
// field dialog, the profile's name box and the folder dialog show reaches
// that window's own control, and nothing of another window; a letter that
// no control of a window takes types nothing into its boxes.
#include "test_support/gui/alt_key_sweep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "apps/report_generators/mirlento/profile_dialog.h"
#include "apps/report_generators/mirlento/tests/x11/mirlento_on_x.h"
#include "apps/report_generators/mirlento/wn_principal.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wait.h"

namespace {

using testing_support::SweepNextModal;

class MirlentoAltKeys : public MirlentoSweepOnX {
 protected:
  std::vector<std::string> keys_;  // those of every window swept
};

TEST_P(MirlentoAltKeys, EachKeyOfEachWindowReachesItsOwnControl) {
  ASSERT_NO_FATAL_FAILURE(Started());
  const auto sweep = [this](QWidget* w) { return testing_support::SweepOnceItHoldsTheKeyboard(w, &keys_); };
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
