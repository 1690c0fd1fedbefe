// ToCalvaro's boxes and the keys that only change a modifier or a lock, pressed
// through the X server (xdotool, real key codes) on a Spanish keyboard: in
// every box of its window and of its folder dialog, Num Lock, Caps Lock,
// Scroll Lock, Shift, Ctrl, Alt, AltGr, Super and Compose on their own keep
// the focus and change nothing, and a date box opens its calendar by keys.
#include "test_support/gui/date_and_lock_key_sweep.h"

#include <gtest/gtest.h>

#include "apps/report_generators/to_calvaro/tests/x11/calvaro_on_x.h"

namespace {

using CalvaroDateAndLockKeys = CalvaroOnX;

TEST_P(CalvaroDateAndLockKeys, EveryBoxOfEachWindowKeepsTheFocusOnALoneModifierOrLock) {
  EXPECT_EQ(SweepOfStarted("CALVARO", [](QWidget* w) { return testing_support::SweepDateAndLockKeys(w); }),
            "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, CalvaroDateAndLockKeys, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
