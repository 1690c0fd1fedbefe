#pragma once
// Keys that type nothing and only change a modifier or a lock: Shift,
// Ctrl, Alt, AltGr and the other level shifts, Super, Meta, Hyper, Compose,
// the group switches, and Caps Lock, Num Lock, Scroll Lock and Shift Lock.
// Such a key is no key of its own: the key it comes with, or the next one
// typed, decides.  So it is no key to any widget of the program: pressed
// or let go, it ends no entry (a date's part being typed goes on with the
// next digit), moves no focus, opens or closes no list or calendar and
// selects nothing.  What it changes still counts: the state it sets comes
// with every later key and click (Shift+7 types "/", Shift+click and
// Shift+arrows select, Alt+letter presses a control), the toolkit keeps
// its own record of the keyboard's modifiers from the window system, and
// dead keys and Compose sequences are the input method's, which sees the
// keys before the program does.
//
// What the key is, not its name in a list, decides: the toolkit's key, and
// on X (and under Wayland) the key's keysym, whose ranges hold every
// modifier, lock, level shift, group switch and latch, those that the
// toolkit gives no key of their own among them (ISO_Level5_Shift,
// ISO_Next_Group, ISO_Level3_Latch, ISO_Lock...).
class QKeyEvent;

namespace ui {

// True for a key press or release that types no text and whose key only
// changes a modifier, a lock, a level or a group.
bool OnlyChangesAModifierOrLock(const QKeyEvent* key);

// Installed once on the application (later calls, and calls before the
// application exists, do nothing), after the other input rules so that it
// is asked first: the presses and releases OnlyChangesAModifierOrLock
// tells reach no widget and no other rule, in the windows made before and
// after the call alike.
void UseModifierAndLockKeysAsNoKeys();

}  // namespace ui
