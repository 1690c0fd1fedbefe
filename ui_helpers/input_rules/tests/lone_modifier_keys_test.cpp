// Which keys only change a modifier or a lock: by the toolkit's key, and by
// the X keysym where the toolkit has no key of its own for it; the keys
// beside them in the keysym table, and every key that types or acts, are
// no such keys.
#include "ui_helpers/input_rules/lone_modifier_keys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QString>

namespace {

struct KeyCase {
  const char* what;
  int key;
  quint32 keysym;  // 0: none given, as the offscreen platform sends keys
  const char* text;
  Qt::KeyboardModifiers mods;
  bool lone;
};

const KeyCase kCases[] = {
    // By the toolkit's key.
    {"Shift", Qt::Key_Shift, 0xffe1, "", Qt::NoModifier, true},
    {"Shift again, held", Qt::Key_Shift, 0xffe2, "", Qt::ShiftModifier, true},
    {"Ctrl", Qt::Key_Control, 0xffe3, "", Qt::NoModifier, true},
    {"Alt", Qt::Key_Alt, 0xffe9, "", Qt::NoModifier, true},
    {"AltGr (ISO_Level3_Shift)", Qt::Key_AltGr, 0xfe03, "", Qt::NoModifier, true},
    {"Meta", Qt::Key_Meta, 0xffe7, "", Qt::NoModifier, true},
    {"Super", Qt::Key_Super_L, 0xffeb, "", Qt::NoModifier, true},
    {"Super right", Qt::Key_Super_R, 0, "", Qt::NoModifier, true},
    {"Hyper", Qt::Key_Hyper_L, 0, "", Qt::NoModifier, true},
    {"Caps Lock", Qt::Key_CapsLock, 0xffe5, "", Qt::NoModifier, true},
    {"Num Lock", Qt::Key_NumLock, 0xff7f, "", Qt::NoModifier, true},
    {"Num Lock, no keysym", Qt::Key_NumLock, 0, "", Qt::NoModifier, true},
    {"Num Lock, Windows' own key", Qt::Key_NumLock, 0x90, "", Qt::NoModifier, true},
    {"Scroll Lock", Qt::Key_ScrollLock, 0xff14, "", Qt::NoModifier, true},
    {"Compose", Qt::Key_Multi_key, 0xff20, "", Qt::NoModifier, true},
    {"Mode switch", Qt::Key_Mode_switch, 0xff7e, "", Qt::NoModifier, true},
    {"Kana Lock", Qt::Key_Kana_Lock, 0, "", Qt::NoModifier, true},
    {"Eisu toggle", Qt::Key_Eisu_toggle, 0, "", Qt::NoModifier, true},
    // By the keysym alone: keys the toolkit gives no key of their own.
    {"ISO_Level5_Shift", 0, 0xfe11, "", Qt::NoModifier, true},
    {"ISO_Level5_Lock", Qt::Key_unknown, 0xfe13, "", Qt::NoModifier, true},
    {"ISO_Level3_Latch", 0, 0xfe04, "", Qt::NoModifier, true},
    {"ISO_Lock", 0, 0xfe01, "", Qt::NoModifier, true},
    {"ISO_Next_Group", 0, 0xfe08, "", Qt::NoModifier, true},
    {"ISO_Last_Group_Lock", 0, 0xfe0f, "", Qt::NoModifier, true},
    {"Shift_Lock", 0, 0xffe6, "", Qt::NoModifier, true},
    {"Hyper_R", 0, 0xffee, "", Qt::NoModifier, true},
    // Beside them in the keysym table, and keys that act.
    {"ISO_Left_Tab", Qt::Key_Backtab, 0xfe20, "", Qt::ShiftModifier, false},
    {"dead acute", Qt::Key_Dead_Acute, 0xfe51, "", Qt::NoModifier, false},
    {"Pause", Qt::Key_Pause, 0xff13, "", Qt::NoModifier, false},
    {"Sys_Req", Qt::Key_SysReq, 0xff15, "", Qt::NoModifier, false},
    {"Codeinput", Qt::Key_Codeinput, 0xff37, "", Qt::NoModifier, false},
    {"KP_Space", 0, 0xff80, "", Qt::NoModifier, false},
    {"keysym before Shift_L", 0, 0xffe0, "", Qt::NoModifier, false},
    {"keysym after Hyper_R", 0, 0xffef, "", Qt::NoModifier, false},
    {"keysym before ISO_Lock", 0, 0xfe00, "", Qt::NoModifier, false},
    {"keysym after ISO_Level5_Lock", 0, 0xfe14, "", Qt::NoModifier, false},
    {"Delete", Qt::Key_Delete, 0xffff, "", Qt::NoModifier, false},
    {"Escape", Qt::Key_Escape, 0xff1b, "\x1b", Qt::NoModifier, false},
    {"Enter", Qt::Key_Return, 0xff0d, "\r", Qt::NoModifier, false},
    {"keypad Enter", Qt::Key_Enter, 0xff8d, "\r", Qt::KeypadModifier, false},
    {"Down", Qt::Key_Down, 0xff54, "", Qt::NoModifier, false},
    {"keypad Down (Num Lock off)", Qt::Key_Down, 0xff99, "", Qt::KeypadModifier, false},
    {"F4", Qt::Key_F4, 0xffc1, "", Qt::NoModifier, false},
    {"Menu", Qt::Key_Menu, 0xff67, "", Qt::NoModifier, false},
    {"Windows' Shift (VK_SHIFT) on a letter", Qt::Key_A, 0x10, "a", Qt::NoModifier, false},
    {"a digit", Qt::Key_1, 0x31, "1", Qt::NoModifier, false},
    {"keypad digit (Num Lock on)", Qt::Key_1, 0xffb1, "1", Qt::KeypadModifier, false},
    {"colon with Shift", Qt::Key_Colon, 0x3a, ":", Qt::ShiftModifier, false},
    {"at sign with AltGr", Qt::Key_At, 0x40, "@", Qt::GroupSwitchModifier, false},
    // A key that types a sign is a key of its own, whatever its keysym says.
    {"a sign on a modifier's keysym", Qt::Key_Shift, 0xffe1, "x", Qt::NoModifier, false},
};

TEST(LoneModifierKeys, AKeyOnlyChangesAModifierOrLockByWhatItIs) {
  for (const KeyCase& c : kCases) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      const QKeyEvent key(type, c.key, c.mods, 0, c.keysym, 0, QString::fromLatin1(c.text));
      EXPECT_EQ(ui::OnlyChangesAModifierOrLock(&key), c.lone)
          << c.what << (type == QEvent::KeyPress ? " pressed" : " let go");
    }
  }
  EXPECT_FALSE(ui::OnlyChangesAModifierOrLock(nullptr));
}

}  // namespace
