#pragma once
// The keyboard of the tests' X server, as the operators have it: the
// Spanish layout with Compose on the Menu key and the fifth level's shift on
// the right Super key, as desktops offer them (every key a sweep presses
// then has a key code of the keyboard's own: xdotool would give the others
// a spare code, which the program reads before it knows it), or the US
// layout with Compose on the Menu key.  Num Lock's state, read and set
// through the X server.
#include <QCoreApplication>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "test_support/gui/wait.h"
#include "test_support/gui/xvfb_server.h"

namespace testing_support {

enum class Keyboard { Spanish, Us };

inline const char* NameOf(Keyboard k) { return k == Keyboard::Spanish ? "Spanish" : "US"; }

// Sets the server's keyboard (setxkbmap) unless this test program set it
// already.  The server tells the program of its new keyboard before any key
// pressed afterwards.  False where setxkbmap cannot set it.
inline bool UseKeyboard(Keyboard k) {
  static int current = -1;
  if (current == static_cast<int>(k)) return true;
  std::vector<std::string> args = {
      "setxkbmap", "-layout", k == Keyboard::Spanish ? "es" : "us", "-option", "", "-option", "compose:menu"};
  if (k == Keyboard::Spanish) args.insert(args.end(), {"-option", "lv5:rwin_switch_lock"});
  if (RunTool(args) != 0) return false;
  current = static_cast<int>(k);
  WaitFor([] { return false; }, 100);
  return true;
}

// Whether the X server's Num Lock is on, as the state of a Shift pressed
// through it tells (the X server gives Num Lock the Mod2 modifier).  A
// window of the program must hold the keyboard.
inline bool NumLockOn() {
  struct LastShift : QObject {
    LastShift() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && o->isWindowType() &&
          static_cast<QKeyEvent*>(e)->key() == Qt::Key_Shift) {
        state = static_cast<QKeyEvent*>(e)->nativeModifiers();
        seen = true;
      }
      return false;
    }
    quint32 state = 0;
    bool seen = false;
  } last;
  constexpr quint32 kMod2 = 0x10;
  return RunTool({"xdotool", "key", "shift"}) == 0 && WaitFor([&] { return last.seen; }, 5000) &&
         (last.state & kMod2);
}

// Num Lock pressed until it is as asked; false when it will not be.
inline bool SetNumLock(bool on) {
  for (int tries = 0; tries < 3; ++tries) {
    if (NumLockOn() == on) return true;
    if (RunTool({"xdotool", "key", "Num_Lock"}) != 0) return false;
  }
  return NumLockOn() == on;
}

}  // namespace testing_support
