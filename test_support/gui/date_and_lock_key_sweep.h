#pragma once
// The date boxes and the keys that only change a modifier or a lock, pressed
// through the X server (xdotool, real key codes) into every box of a window:
// - each key of Num Lock, Caps Lock, Scroll Lock, Shift, Ctrl, Alt, AltGr,
//   Super, the level-five shift and Compose, pressed on its own in a text,
//   number or date box or a list, leaves the focus in that box and every
//   box of the window as it was, and presses no button;
// - each date box that drops a calendar down opens it with Alt+Down and F4
//   on the date it holds, closes it with Alt+Up, F4 and Escape keeping that
//   date whatever day the arrows showed, takes the day shown with Enter,
//   does nothing on Alt+Up while closed, and steps the part under the
//   cursor with Up and Down.
// The boxes are found by walking the window's widgets, so a box or window
// added later meets the same sweep.  The date boxes get back the date they
// held; the lock keys and Compose are pressed twice, so the keyboard's locks
// and the input method end as they began.
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QPointer>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "test_support/gui/alt_key_sweep.h"
#include "test_support/gui/keyboard_layout.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/xvfb_server.h"

namespace testing_support {

// The Spanish keyboard with Compose and the fifth level's shift, where
// every key the sweep presses has a key code of its own.
inline bool UseSpanishKeyboardWithComposeAndLevelFive() { return UseKeyboard(Keyboard::Spanish); }

// The keys, as xdotool names them, that only change a modifier or a lock;
// each lock twice, and Compose twice: the input method would take the keys
// after one Compose as a sign to compose (and drop them with a sequence it
// has not), the second one ends it.
inline const std::vector<std::vector<std::string>>& LoneModifierKeys() {
  static const std::vector<std::vector<std::string>> keys = {{"Num_Lock", "Num_Lock"},
                                                             {"Caps_Lock", "Caps_Lock"},
                                                             {"Scroll_Lock", "Scroll_Lock"},
                                                             {"Shift_L"},
                                                             {"Shift_R"},
                                                             {"Control_L"},
                                                             {"Control_R"},
                                                             {"Alt_L"},
                                                             {"ISO_Level3_Shift"},
                                                             {"Super_L"},
                                                             {"ISO_Level5_Shift"},
                                                             {"Multi_key", "Multi_key"}};
  return keys;
}

// The keys pressed one after the other, then Shift as the mark that the
// program has served them (every Shift among them counted); true once it
// has.
inline bool PressServed(const std::vector<std::string>& keys, ShiftPresses& marks) {
  int shifts = 1;
  for (const std::string& k : keys) shifts += k == "Shift_L" || k == "Shift_R";
  const int before = marks.count();
  std::vector<std::string> args = {"xdotool", "key", "--delay", "8"};
  args.insert(args.end(), keys.begin(), keys.end());
  args.push_back("shift");
  if (RunTool(args) != 0 || !WaitFor([&] { return marks.count() >= before + shifts; }, 5000)) return false;
  // What the keys set off after their own handling (a focus moved later).
  WaitFor([] { return false; }, 30);
  return true;
}

// What is wrong after `keys` pressed into `box` of `window` ("" when
// nothing): the focus left the box, a box changed, a button went down.
inline std::string AfterKeysInBox(QWidget* window, QWidget* box, const std::vector<std::string>& keys,
                                  const std::vector<QPointer<QWidget>>& boxes, ShiftPresses& marks) {
  if (!FocusOn(window, box)) return "the box takes no focus, it is on " + NameOf(QApplication::focusWidget());
  std::map<QPointer<QWidget>, std::string> held;
  for (const auto& b : boxes)
    if (b) held[b] = TypedText(b);
  std::string out, pressed;
  // What the program got of the keys, for the failure's line.
  struct KeyLog : QObject {
    KeyLog() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && o->isWindowType()) {
        const auto* k = static_cast<QKeyEvent*>(e);
        char line[96];
        std::snprintf(line, sizeof line, "[key %#x keysym %#x code %u text %zu] ", unsigned(k->key()),
                      k->nativeVirtualKey(), k->nativeScanCode(), size_t(k->text().size()));
        got += line;
      }
      return false;
    }
    std::string got;
  } log;
  {
    PressWatch watch;
    if (!PressServed(keys, marks)) return "the keys never reached the program";
    for (const auto& p : watch.pressed())
      if (p) pressed += NameOf(p) + " ";
  }
  if (!pressed.empty()) out += "pressed " + pressed + "; ";
  if (!Holds(box, QApplication::focusWidget()))
    out += "the focus went to " + NameOf(QApplication::focusWidget()) + " on " + log.got + "; ";
  for (const auto& b : boxes)
    if (b && TypedText(b) != held[b])
      out += NameOf(b) + " went from " + held[b] + " to " + TypedText(b) + "; ";
  return out;
}

// Every key of LoneModifierKeys pressed into each box of `window` that
// takes typed keys: first all of them in one go, and where that fails one
// by one, to name the key.  Every failure, one a line.
inline std::string LoneModifierKeysKeepTheFocus(QWidget* window, int* swept = nullptr) {
  if (!UseSpanishKeyboardWithComposeAndLevelFive())
    return "setxkbmap cannot give the keyboard Compose and the fifth level\n";
  std::string failures;
  const auto boxes = TypedBoxes(window);
  std::vector<std::string> all;
  for (const auto& k : LoneModifierKeys()) all.insert(all.end(), k.begin(), k.end());
  ShiftPresses marks;
  for (const QPointer<QWidget>& box : boxes) {
    if (!box || !box->isVisible() || !box->isEnabled()) continue;
    if (swept) ++*swept;
    const std::string what = NameOf(window) + " " + NameOf(box) + " ";
    if (AfterKeysInBox(window, box, all, boxes, marks).empty()) continue;
    for (const auto& k : LoneModifierKeys()) {
      const std::string wrong = AfterKeysInBox(window, box, k, boxes, marks);
      if (!wrong.empty()) failures += what + k[0] + ": " + wrong + "\n";
    }
  }
  return failures;
}

// The date boxes of `window` that drop a calendar down and take keys.
inline std::vector<QPointer<QDateTimeEdit>> CalendarDateBoxes(QWidget* window) {
  std::vector<QPointer<QDateTimeEdit>> out;
  for (QDateTimeEdit* d : window->findChildren<QDateTimeEdit*>())
    if (d->window() == window && d->isVisibleTo(window) && d->isEnabled() && d->calendarPopup() &&
        !d->isReadOnly())
      out.push_back(d);
  return out;
}

inline bool CalendarOpen(QDateTimeEdit* box) {
  return box->calendarWidget() && box->calendarWidget()->window()->isVisible();
}

// The keys of the drop-down lists pressed through the X server into each
// date box of `window` (see the top of this file), each row of keys from
// 17/12/2026 with the cursor on the month.  Every failure, one a line.
inline std::string DateBoxesOpenTheirCalendarByKeys(QWidget* window, int* swept = nullptr) {
  const struct {
    std::vector<std::string> keys;
    bool open;
    QDate date;
  } cases[] = {
      {{"alt+Down"}, true, {2026, 12, 17}},
      {{"F4"}, true, {2026, 12, 17}},
      {{"alt+Down", "alt+Up"}, false, {2026, 12, 17}},
      {{"F4", "F4"}, false, {2026, 12, 17}},
      {{"alt+Down", "Escape"}, false, {2026, 12, 17}},
      {{"alt+Down", "Right", "Down"}, true, {2026, 12, 17}},
      {{"alt+Down", "Right", "Escape"}, false, {2026, 12, 17}},
      {{"F4", "Down", "alt+Up"}, false, {2026, 12, 17}},
      {{"alt+Down", "Right", "Return"}, false, {2026, 12, 18}},
      {{"F4", "Down", "KP_Enter"}, false, {2026, 12, 24}},
      {{"alt+Up"}, false, {2026, 12, 17}},
      {{"Down"}, false, {2026, 11, 17}},
      {{"Down", "Down", "Up"}, false, {2026, 11, 17}},
  };
  std::string failures;
  ShiftPresses marks;
  for (const QPointer<QDateTimeEdit>& box : CalendarDateBoxes(window)) {
    if (!box || !box->isVisible()) continue;
    if (swept) ++*swept;
    const QDateTime held = box->dateTime();
    for (const auto& c : cases) {
      std::string what = NameOf(window) + " " + NameOf(box);
      for (const std::string& k : c.keys) what += " " + k;
      what += ": ";
      if (!FocusOn(window, box)) {
        failures += what + "the box takes no focus\n";
        continue;
      }
      box->setDate(QDate(2026, 12, 17));
      box->setCurrentSection(QDateTimeEdit::MonthSection);
      if (!PressServed(c.keys, marks)) {
        failures += what + "the keys never reached the program\n";
        continue;
      }
      if (!WaitFor([&] { return CalendarOpen(box) == c.open; }, 2000))
        failures += what + (c.open ? "the calendar is closed\n" : "the calendar is open\n");
      if (box->date() != c.date)
        failures += what + "the box holds " + box->date().toString("dd/MM/yyyy").toStdString() + ", not " +
                    c.date.toString("dd/MM/yyyy").toStdString() + "\n";
      if (!c.open && !Holds(box, QApplication::focusWidget()))
        failures += what + "the focus went to " + NameOf(QApplication::focusWidget()) + "\n";
    }
    if (CalendarOpen(box)) box->calendarWidget()->window()->hide();
    box->setDateTime(held);
  }
  return failures;
}

// Both sweeps of `window`, which holds the keyboard; `swept` counts the
// boxes that met them.
inline std::string SweepDateAndLockKeys(QWidget* window, int* swept = nullptr) {
  if (!WaitFor([&] { return HoldsTheKeyboard(window); })) return NameOf(window) + " holds no keyboard\n";
  return DateBoxesOpenTheirCalendarByKeys(window, swept) + LoneModifierKeysKeepTheFocus(window, swept);
}

// The sweep of the next modal window that `open` shows, closed afterwards
// as Escape would.
inline std::string SweepDateAndLockKeysOfNextModal(const std::function<void()>& open) {
  return SweepNextModal(open, [](QWidget* w) { return SweepDateAndLockKeys(w); });
}

}  // namespace testing_support
