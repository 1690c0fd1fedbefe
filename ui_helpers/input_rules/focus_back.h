#pragma once
// The keyboard focus goes back to the window that opened a window once that
// one closes, as the control room's operators expect from their desktops.
// Without a window manager nobody else hands it on: the keys then reach no
// window of the program until the user clicks into one.
namespace ui {

// Installed once on the application (later calls, and calls before the
// application exists, do nothing).  When a main window, dialog or message
// box of the program that holds the keyboard focus is hidden or closed,
// the window of its parent widget takes the focus, or the modal window in
// front of that one.  A window closed without the focus leaves the focus
// where it is; menus, drop-down lists and tooltips are left to the toolkit.
void UseFocusBackToOwner();

}  // namespace ui
