#include "ui_helpers/input_rules/lone_modifier_keys.h"

#include <QKeyEvent>

#include "ui_helpers/input_rules/app_event_filter.h"

namespace ui {
namespace {

// The toolkit's keys of a modifier, a lock, a level shift or a switch of
// the keyboard's group or input mode.
bool IsModifierOrLockKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Multi_key:
    case Qt::Key_Mode_switch:
    case Qt::Key_Kana_Lock:
    case Qt::Key_Kana_Shift:
    case Qt::Key_Eisu_Shift:
    case Qt::Key_Eisu_toggle:
      return true;
    default:
      return false;
  }
}

// The X keysyms (the same numbers under Wayland) of the same keys.  Other
// platforms give numbers below 0x100 as their native keys, which none of
// these ranges holds.
bool IsModifierOrLockKeysym(quint32 sym) {
  constexpr quint32 kShiftL = 0xffe1,
                    kHyperR = 0xffee;         // Shift, Ctrl, Caps/Shift Lock, Meta, Alt, Super, Hyper
  constexpr quint32 kIsoLock = 0xfe01;        // ISO_Lock, the level shifts, latches and locks,
  constexpr quint32 kIsoLevel5Lock = 0xfe13;  // the group shifts, latches and locks
  constexpr quint32 kScrollLock = 0xff14, kMultiKey = 0xff20, kModeSwitch = 0xff7e, kNumLock = 0xff7f;
  constexpr quint32 kKanaLock = 0xff2d,
                    kEisuToggle = 0xff30;  // Kana_Lock, Kana_Shift, Eisu_Shift, Eisu_toggle
  return (sym >= kShiftL && sym <= kHyperR) || (sym >= kIsoLock && sym <= kIsoLevel5Lock) ||
         (sym >= kKanaLock && sym <= kEisuToggle) || sym == kScrollLock || sym == kMultiKey ||
         sym == kModeSwitch || sym == kNumLock;
}

class ModifierAndLockKeysAreNoKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // Every receiver: the window the platform hands the key to first, and
    // a widget that a key is sent to directly.
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (!OnlyChangesAModifierOrLock(k)) return false;
    // Taken: neither the widget nor the widgets that hold it see the key.
    k->accept();
    return true;
  }
};

}  // namespace

bool OnlyChangesAModifierOrLock(const QKeyEvent* key) {
  if (!key) return false;
  const QString text = key->text();
  if (!text.isEmpty() && text.at(0).isPrint()) return false;
  return IsModifierOrLockKey(key->key()) || IsModifierOrLockKeysym(key->nativeVirtualKey());
}

void UseModifierAndLockKeysAsNoKeys() { InstallApplicationFilter<ModifierAndLockKeysAreNoKeys>(); }

}  // namespace ui
