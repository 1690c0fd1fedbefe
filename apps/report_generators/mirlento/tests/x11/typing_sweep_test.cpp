// Mirlento's boxes typed into through the X server (xdotool, real key
// codes) on the Spanish and on the US keyboard, on screens of 1366x768 and
// 1024x768, without a window manager and under openbox.  Every box of the
// main window, of the field dialog, of the box asking a new profile's name
// and of the folder dialog holds the signs of Shift and AltGr, the dead
// keys' letters, "ñ" and "ç", the keypad's digits and signs with Num Lock
// on and off, with Shift, Caps Lock and Num Lock pressed alone between two
// characters, and nothing else of its window changes.
#include "test_support/gui/typing_sweep.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <string>

#include "apps/report_generators/mirlento/profile_dialog.h"
#include "apps/report_generators/mirlento/tests/x11/mirlento_on_x.h"
#include "apps/report_generators/mirlento/wn_principal.h"

namespace {

using testing_support::Keyboard;
using testing_support::TypingKeepsWhatWasTyped;
using testing_support::TypingKeepsWhatWasTypedInNextModal;

using MirlentoTyping = MirlentoSweepOnX;

TEST_P(MirlentoTyping, EveryBoxOfEachWindowHoldsWhatTheKeyboardTyped) {
  ASSERT_NO_FATAL_FAILURE(Started());
  window_->ReportName = "Mensual.xls";
  window_->cmdFichero->setEnabled(true);
  for (const Keyboard k : {Keyboard::Spanish, Keyboard::Us}) {
    SCOPED_TRACE(NameOf(k));
    EXPECT_EQ(TypingKeepsWhatWasTyped(window_.get(), k), "");
    // The field dialog, and the name box of a new profile over it.
    std::string nameBox = "not opened";
    EXPECT_EQ(TypingKeepsWhatWasTypedInNextModal([&] { window_->cmdSeleccionCampos->click(); }, k,
                                                 [&](QWidget*) {
                                                   nameBox = TypingKeepsWhatWasTypedInNextModal(
                                                       [&] { window_->ProfileDialog()->cmdAgregar->click(); },
                                                       k);
                                                 }),
              "");
    EXPECT_EQ(nameBox, "");
    EXPECT_EQ(TypingKeepsWhatWasTypedInNextModal([&] { window_->cmdFichero->click(); }, k), "")
        << "the folder dialog";
  }
  // The names left empty add no profile.
  EXPECT_EQ(window_->ProfileDialog()->findChild<QComboBox*>("ComboPerfil")->count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktop, MirlentoTyping, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
