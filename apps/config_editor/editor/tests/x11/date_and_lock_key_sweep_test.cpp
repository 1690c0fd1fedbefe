// Tessardo's boxes and the keys that only change a modifier or a lock,
// pressed through the X server (xdotool, real key codes) on a Spanish
// keyboard, on screens of 1366x768 and 1024x768, without a window manager
// and under openbox: in every box of the editor's window and of the boxes it
// opens (a new entry's name, the question before a removal, the folder
// choice), Num Lock, Caps Lock, Scroll Lock, Shift, Ctrl, Alt, AltGr, Super
// and Compose on their own keep the focus and change nothing, and a date
// box opens its calendar by keys.
#include "test_support/gui/date_and_lock_key_sweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "apps/config_editor/editor/tests/x11/editor_on_x.h"
#include "test_support/gui/desktop.h"

namespace {

using EditorDateAndLockKeys = TessardoOnX;

TEST_P(EditorDateAndLockKeys, EveryBoxOfEachWindowKeepsTheFocusOnALoneModifierOrLock) {
  wnConfigurador& w = *window_;
  int swept = 0;
  EXPECT_EQ(testing_support::SweepDateAndLockKeys(&w, &swept), "");
  EXPECT_GE(swept, 10) << "too few boxes of the editor's window swept";

  const struct {
    const char* what;
    std::function<void()> open;
  } boxes[] = {{"a new colour's name", [&] { w.Colores_Agregar_Click(); }},
               {"the question before a removal",
                [&] {
                  w.Colores->setCurrentRow(0);
                  w.Colores_Quitar_Click();
                }},
               {"the folder choice", [&] { w.Directorios_Browse[0]->click(); }}};
  for (const auto& b : boxes)
    EXPECT_EQ(testing_support::SweepDateAndLockKeysOfNextModal(b.open), "") << b.what;
}

INSTANTIATE_TEST_SUITE_P(Desktop, EditorDateAndLockKeys, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
