// Mirlento's boxes and the keys that only change a modifier or a lock,
// pressed through the X server (xdotool, real key codes) on a Spanish
// keyboard, on screens of 1366x768 and 1024x768, without a window manager
// and under openbox: in every box of the main window, the field dialog, the
// profile's name box and the folder dialog, Num Lock, Caps Lock, Scroll
// Lock, Shift, Ctrl, Alt, AltGr, Super and Compose on their own keep the
// focus and change nothing, and a date box opens its calendar by keys.
#include "test_support/gui/date_and_lock_key_sweep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QPushButton>
#include <string>

#include "apps/report_generators/mirlento/profile_dialog.h"
#include "apps/report_generators/mirlento/tests/x11/mirlento_on_x.h"
#include "apps/report_generators/mirlento/wn_principal.h"
#include "test_support/gui/desktop.h"

namespace {

using testing_support::SweepDateAndLockKeys;
using testing_support::SweepDateAndLockKeysOfNextModal;

using MirlentoDateAndLockKeys = MirlentoSweepOnX;

TEST_P(MirlentoDateAndLockKeys, EveryBoxOfEachWindowKeepsTheFocusOnALoneModifierOrLock) {
  ASSERT_NO_FATAL_FAILURE(Started());
  EXPECT_EQ(SweepDateAndLockKeys(window_.get()), "");
  // The field dialog, and the name box of a new profile over it.
  std::string nameBox = "not opened";
  EXPECT_EQ(testing_support::SweepNextModal([&] { window_->cmdSeleccionCampos->click(); },
                                            [&](QWidget* d) {
                                              std::string out = SweepDateAndLockKeys(d);
                                              nameBox = SweepDateAndLockKeysOfNextModal(
                                                  [&] { window_->ProfileDialog()->cmdAgregar->click(); });
                                              return out;
                                            }),
            "");
  EXPECT_EQ(nameBox, "");
  // The folder dialog of "&Fichero", once a report is there to copy.
  window_->ReportName = "Mensual.xls";
  window_->cmdFichero->setEnabled(true);
  EXPECT_EQ(SweepDateAndLockKeysOfNextModal([&] { window_->cmdFichero->click(); }), "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, MirlentoDateAndLockKeys, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
