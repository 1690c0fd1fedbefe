// ToCalvaro's boxes typed into through the X server (xdotool, real key
// codes) on the Spanish and on the US keyboard, on screens of 1366x768 and
// 1024x768, without a window manager and under openbox: every box of its
// window and of its folder dialog holds the signs of Shift and AltGr, the
// dead keys' letters, "ñ" and "ç", the keypad's digits and signs with Num
// Lock on and off, with Shift, Caps Lock and Num Lock pressed alone between
// two characters, and nothing else of its window changes.
#include <gtest/gtest.h>

#include "apps/report_generators/to_calvaro/tests/x11/calvaro_on_x.h"

namespace {

using CalvaroTyping = CalvaroOnX;

TEST_P(CalvaroTyping, EveryBoxOfEachWindowHoldsWhatTheKeyboardTyped) { TypingIntoEveryWindow("CALVARO"); }

INSTANTIATE_TEST_SUITE_P(Desktop, CalvaroTyping, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
