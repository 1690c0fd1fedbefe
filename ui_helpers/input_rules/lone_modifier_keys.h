#pragma once
// Keys that type nothing and only change a modifier or a lock: Shift,
// Ctrl, Alt, AltGr and the other level shifts, Super, Meta, Hyper, Compose,
// the group switches, and Caps Lock, Num Lock, Scroll Lock and Shift Lock.
// Such a key is no key of its own yet: the key it comes with, or the next
// one typed, decides; a box that moves the focus on a key leaves it where
// it is on these.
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

}  // namespace ui
