#pragma once
// The focused control shows its mark however the focus came to it, as on
// the control room's desktops: Qt's styles draw a button's, a list's or a
// drop-down's focus frame only once a key (Tab, a mnemonic) has moved the
// focus inside that window, so a window that starts on a button hides
// where Space or Enter will go.
namespace ui {

// Installed once on the application (later calls, and calls before the
// application exists, do nothing).  Every window of the program marks its
// focused control from the first focus on, given by the program, a click
// or the window's activation, as after a Tab.
void UseFocusMarkAlways();

}  // namespace ui
