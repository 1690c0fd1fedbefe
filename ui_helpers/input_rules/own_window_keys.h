#pragma once
// A window's Alt keys press its own controls, never those of the window
// beneath it.  The toolkit keeps a tool window's owner taking its window's
// shortcuts while the tool window is active (for floating palettes), so a
// letter that both windows use is ambiguous to it, and it presses neither:
// it only moves the focus, often into the window beneath.  Our secondary
// windows answer for their own keys, as on the operators' desktops.
namespace ui {

// Installed once on the application (later calls, and calls before the
// application exists, do nothing).  While a tool window is active:
// - a shortcut of its owner's window (a button's, label's or frame's Alt
//   key, a window shortcut) does nothing;
// - a key of its own that the owner's window holds too acts as it would
//   alone: a button is pressed, a label gives the focus to its buddy, a
//   frame to its first control.
// Application-wide shortcuts, and those of any other window, are left as
// the toolkit has them; so is a letter used twice in the tool window, whose
// presses move the focus between its controls (those the toolkit hands to
// the window beneath do nothing).
void UseOwnWindowKeys();

}  // namespace ui
