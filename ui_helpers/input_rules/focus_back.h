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
// front of that one.  A modal window (a message or input box, a dialog)
// gives it back to the window that held it as the modal window opened, a
// tool window too, whoever owns the box, with the focus on the control
// that had it unless the window chose another meanwhile; on X11 the keys
// move there before the modal window leaves the screen, so that no window
// manager hands them to a window of its own choosing.  On X11 a window
// holds the keys as the X server has it, also before the toolkit has read
// the events that say so, and without a window manager the program moves
// the X focus itself.  A window closed without the focus leaves the focus
// where it is; menus, drop-down lists and tooltips are left to the toolkit.
void UseFocusBackToOwner();

}  // namespace ui
