#pragma once
// Alt with a key that presses no control types nothing, in every window of
// the program, as on the operators' desktops: a letter that no shown,
// enabled control of the window holds, or one of a control that is hidden
// or disabled ("&Grabar" while it is not shown), leaves the focused box as
// it was, be it a text, number, date or password box or a drop-down list.
//
// The toolkit gives a key to the window's shortcuts first (the controls'
// Alt keys, QShortcut, QAction, a menu bar); only a key that none of them
// takes reaches the focused widget as a key press, and that press is the
// one dropped here.  So every Alt key that presses a control goes on doing
// so.  Left as they are:
// - AltGr, which types the third sign of a key ("@", "#", "€", "[" on a
//   Spanish keyboard): the X server reports it as a level shift, not as
//   Alt, and other platforms as Ctrl+Alt, which is never dropped;
// - keys that type no sign (Alt+F4, Alt+Tab, Alt+Down on a list, Alt with
//   an arrow), which the desktop or the control handles as before;
// - an open menu, whose items take Alt with their letter as their own.
namespace ui {

// Installed once on the application (later calls, and calls before the
// application exists, do nothing); it reaches the windows made before and
// after the call alike.
void UseAltKeysTypeNothing();

}  // namespace ui
