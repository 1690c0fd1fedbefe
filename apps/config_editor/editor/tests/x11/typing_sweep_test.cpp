// Tessardo's boxes typed into through the X server (xdotool, real key
// codes) on the Spanish and on the US keyboard, on screens of 1366x768 and
// 1024x768, without a window manager and under openbox.  Every box of the
// editor's window (the folders, the alternative destinations, the
// messages, a company's prices, the general settings), of the box asking
// a new colour's name and of the folder choice holds the signs of Shift
// and AltGr, the dead keys' letters, "ñ" and "ç", the keypad's digits and
// signs with Num Lock on and off, with Shift, Caps Lock and Num Lock
// pressed alone between two characters, and nothing else of its window
// changes.
#include "test_support/gui/typing_sweep.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <string>

#include "apps/config_editor/editor/tests/x11/editor_on_x.h"

namespace {

using testing_support::Keyboard;
using testing_support::TypingKeepsWhatWasTyped;
using testing_support::TypingKeepsWhatWasTypedInNextModal;

using TessardoTyping = TessardoOnX;

TEST_P(TessardoTyping, EveryBoxOfEachWindowHoldsWhatTheKeyboardTyped) {
  wnConfigurador& w = *window_;
  // A company chosen: its prices can be typed.
  w.Frame[6]->findChild<QListWidget*>("Empresas")->setCurrentRow(0);
  for (const Keyboard k : {Keyboard::Spanish, Keyboard::Us}) {
    SCOPED_TRACE(NameOf(k));
    int swept = 0;
    EXPECT_EQ(TypingKeepsWhatWasTyped(&w, k, {}, &swept), "");
    EXPECT_GE(swept, 10) << "too few boxes of the editor's window typed into";
    EXPECT_EQ(TypingKeepsWhatWasTypedInNextModal([&] { w.Colores_Agregar_Click(); }, k), "")
        << "a new colour's name";
    EXPECT_EQ(TypingKeepsWhatWasTypedInNextModal([&] { w.Directorios_Browse[0]->click(); }, k), "")
        << "the folder choice";
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, TessardoTyping, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
