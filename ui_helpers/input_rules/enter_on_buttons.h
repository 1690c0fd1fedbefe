#pragma once
// Enter on a focused button presses it, in every window of the program, as
// the control room's operators expect from their desktops: Qt presses a
// button with Enter only inside a dialog, and a main window's button
// answers Space alone.
namespace ui {

// Installed once on the application (later calls, and calls before the
// application exists, do nothing).  Enter or the keypad's Enter on a
// focused push or tool button clicks it once, however long the key is
// held.  Every other Enter is left as it was: a text box, list or date box
// that moves the focus or starts a search with it, a check or option box,
// and a dialog's default button when the focus is on no button.
void UseEnterOnButtons();

}  // namespace ui
