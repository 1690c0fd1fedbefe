#pragma once
// The Alt keys of a window, pressed through the X server (xdotool) one by
// one: every button, label and frame of the window whose caption marks a
// letter with "&" is found by walking the window's widgets, so a control
// or window added later meets the same sweep.  Each key must reach that
// window's own control (a button pressed, a label's buddy or a frame's
// control focused) and nothing of another window: no button pressed there,
// no focus moved there.  And every letter that no control of the window
// takes types nothing: Alt with each of them, pressed into each text,
// number and date box and each list of the window, leaves every box as it
// was, while AltGr still types on the Spanish keyboard the tests set.
//
// The buttons are pressed without running what they do: a button's signals
// are held from the moment it goes down until its press is over, and the
// check marks it changed are put back, so one sweep can press "&Salir",
// "&Grabar" or "&Eliminar" and go on with the same window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "test_support/gui/keyboard_layout.h"
#include "test_support/gui/next_modal.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/widget_name.h"
#include "test_support/gui/xvfb_server.h"
#include "ui_helpers/x11/x11_windows.h"

namespace testing_support {

// A control that shows an Alt key.
struct AltKeyControl {
  QPointer<QWidget> control;
  QString caption;
  QKeySequence key;
};

// The controls of `window` itself (not of the windows it owns) that show an
// Alt key, in the order of the widget tree.
inline std::vector<AltKeyControl> AltKeyControls(QWidget* window) {
  std::vector<AltKeyControl> out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisible() || !w->isEnabled()) continue;
    QString caption;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      caption = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
      caption = l->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
      caption = g->title();
    else
      continue;
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (!key.isEmpty()) out.push_back({w, caption, key});
  }
  return out;
}

// The window is the active one and the X server sends it the keys.
inline bool HoldsTheKeyboard(QWidget* window) {
  return window && QApplication::activeWindow() == window &&
         x11::Inside(x11::InputFocus(), static_cast<x11::Window>(window->winId()));
}

// The xdotool name of an Alt key of a caption ("alt+b"); "" for a letter
// xdotool is not given here.
inline std::string XdoKey(const QKeySequence& key) {
  const int k = key[0].key();
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
    return "alt+" + QString(QChar(k)).toLower().toStdString();
  return "";
}

// Every button of every window of the program, watched while one key is
// pressed: which went down, the focus of each window, and the check marks.
class PressWatch {
 public:
  PressWatch() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      focus_[top] = top->focusWidget();
      for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
        checked_[b] = b->isChecked();
        connections_.push_back(QObject::connect(b, &QAbstractButton::pressed, [this, b] {
          pressed_.push_back(b);
          // What the button does waits for the sweep to end its press.
          b->blockSignals(true);
          held_.push_back(b);
        }));
      }
    }
  }
  ~PressWatch() {
    for (const auto& c : connections_) QObject::disconnect(c);
    // The press runs out before the signals come back.
    WaitFor([&] {
      for (const auto& b : held_)
        if (b && b->isDown()) return false;
      return true;
    });
    for (auto& [b, was] : checked_)
      if (b && b->isChecked() != was) b->setChecked(was);
    for (const auto& b : held_)
      if (b) b->blockSignals(false);
  }
  PressWatch(const PressWatch&) = delete;
  PressWatch& operator=(const PressWatch&) = delete;

  const std::vector<QPointer<QAbstractButton>>& pressed() const { return pressed_; }
  // The windows other than `own` whose focus moved since the key.
  std::string FocusMovedOutside(QWidget* own) const {
    std::string out;
    for (const auto& [top, was] : focus_)
      if (top && top != own && top->focusWidget() != was)
        out += NameOf(top) + " focus " + NameOf(was) + " -> " + NameOf(top->focusWidget()) + "; ";
    return out;
  }

 private:
  std::map<QPointer<QWidget>, QPointer<QWidget>> focus_;
  std::map<QPointer<QAbstractButton>, bool> checked_;
  std::vector<QMetaObject::Connection> connections_;
  std::vector<QPointer<QAbstractButton>> pressed_;
  std::vector<QPointer<QAbstractButton>> held_;
};

// Whether the key of `c` did what it does alone in its window.
inline bool Reached(const AltKeyControl& c, const PressWatch& watch) {
  QWidget* focus = QApplication::focusWidget();
  if (auto* b = qobject_cast<QAbstractButton*>(c.control.data())) {
    for (const auto& p : watch.pressed())
      if (p == b) return true;
    return false;
  }
  if (auto* l = qobject_cast<QLabel*>(c.control.data())) {
    if (!l->buddy()) return false;
    if (auto* b = qobject_cast<QAbstractButton*>(l->buddy()))
      for (const auto& p : watch.pressed())
        if (p == b) return true;
    return focus == l->buddy();
  }
  // A frame gives the focus to its control, or takes it when it is checkable.
  if (auto* g = qobject_cast<QGroupBox*>(c.control.data()))
    return focus && (focus == g || g->isAncestorOf(focus));
  return false;
}

// Sets the X server's keyboard to the Spanish layout: the operators'
// layout, whose AltGr types "@", "#" and "€".  False where setxkbmap cannot
// run.
inline bool UseSpanishKeyboard() { return UseKeyboard(Keyboard::Spanish); }

// A letter of the Spanish keyboard, as xdotool names it, and its key.
struct KeyboardLetter {
  std::string xdo;
  int key;
};

inline std::vector<KeyboardLetter> KeyboardLetters() {
  std::vector<KeyboardLetter> out;
  for (char c = 'a'; c <= 'z'; ++c) out.push_back({std::string(1, c), Qt::Key_A + (c - 'a')});
  out.push_back({"ntilde", Qt::Key_Ntilde});
  return out;
}

// The Alt keys that something of `window` takes: its controls' letters,
// its tabs', and the Alt shortcuts of its QShortcuts and actions.
inline std::set<int> UsedAltKeys(QWidget* window) {
  std::set<int> used;
  const auto add = [&](const QKeySequence& k) {
    if (!k.isEmpty() && (k[0].keyboardModifiers() & ~Qt::ShiftModifier) == Qt::AltModifier)
      used.insert(k[0].key());
  };
  for (const AltKeyControl& c : AltKeyControls(window)) add(c.key);
  for (QTabBar* t : window->findChildren<QTabBar*>())
    if (t->window() == window && t->isVisible())
      for (int i = 0; i < t->count(); ++i) add(QKeySequence::mnemonic(t->tabText(i)));
  for (QShortcut* s : window->findChildren<QShortcut*>())
    for (const QKeySequence& k : s->keys()) add(k);
  for (QAction* a : window->findChildren<QAction*>())
    for (const QKeySequence& k : a->shortcuts()) add(k);
  return used;
}

inline bool PartOfABox(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
    if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)) return true;
  return false;
}

// The boxes of `window` that a typed key would change: text boxes and
// areas that are not read-only, number and date boxes, and drop-down lists
// (whose keys pick an item when they are not editable).
inline std::vector<QPointer<QWidget>> TypedBoxes(QWidget* window) {
  std::vector<QPointer<QWidget>> out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled()) continue;
    bool typed = qobject_cast<QComboBox*>(w);
    if (auto* l = qobject_cast<QLineEdit*>(w)) typed = !l->isReadOnly() && !PartOfABox(l);
    if (auto* t = qobject_cast<QTextEdit*>(w)) typed = !t->isReadOnly();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) typed = !p->isReadOnly();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) typed = !s->isReadOnly();
    if (typed) out.push_back(w);
  }
  return out;
}

// What a box holds, as the user sees it.
inline std::string TypedText(const QWidget* w) {
  QString text;
  if (auto* l = qobject_cast<const QLineEdit*>(w)) text = l->text();
  if (auto* t = qobject_cast<const QTextEdit*>(w)) text = t->toPlainText();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) text = p->toPlainText();
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) text = s->text();
  if (auto* c = qobject_cast<const QComboBox*>(w))
    text = QString::number(c->currentIndex()) + " " + c->currentText();
  return "\"" + text.toStdString() + "\"";
}

// Counts the presses of Shift that reach a window of the program: the mark
// that the keys sent before it have been served.
class ShiftPresses : public QObject {
 public:
  ShiftPresses() { QCoreApplication::instance()->installEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && o->isWindowType() &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Shift)
      ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

// The keys pressed one after the other through the X server; true once the
// program has served them all.
inline bool PressKeys(const std::vector<std::string>& keys, ShiftPresses& marks) {
  const int before = marks.count();
  std::vector<std::string> args = {"xdotool", "key", "--delay", "0"};
  args.insert(args.end(), keys.begin(), keys.end());
  args.push_back("shift");
  if (RunTool(args) != 0 || !WaitFor([&] { return marks.count() > before; }, 5000)) return false;
  // What the keys set off after their own handling.
  QCoreApplication::processEvents();
  return true;
}

inline bool Holds(const QWidget* box, const QWidget* focus) {
  return focus && (focus == box || box->isAncestorOf(focus) || focus == box->focusProxy());
}

// The box given the focus (as a click gives it), the window holding the
// keyboard.
inline bool FocusOn(QWidget* window, QWidget* box) {
  if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
  box->setFocus(Qt::OtherFocusReason);
  return WaitFor([&] { return Holds(box, QApplication::focusWidget()) && HoldsTheKeyboard(window); }, 3000);
}

// A text box that takes any sign: where AltGr is tried.
inline QLineEdit* FreeTextBox(const std::vector<QPointer<QWidget>>& boxes) {
  for (const auto& b : boxes)
    if (auto* l = qobject_cast<QLineEdit*>(b.data()))
      if (l->isVisible() && l->echoMode() == QLineEdit::Normal && !l->validator() &&
          l->inputMask().isEmpty() && l->maxLength() - l->text().size() >= 2)
        return l;
  return nullptr;
}

// Alt with each letter that nothing of `window` takes (a hidden or disabled
// control's letter among them), pressed through the X server into each box
// of the window in turn: no box may change, the focus stays in the box and
// no button of any window goes down.  Then, on the Spanish keyboard,
// AltGr+2 and AltGr+E type "@" and "€" into a text box (and Backspace
// takes them back).  Every failure, one a line.
inline std::string AltLettersTypeNothing(QWidget* window) {
  std::string failures;
  const std::set<int> used = UsedAltKeys(window);
  std::vector<std::string> keys;
  std::string letters;
  for (const KeyboardLetter& l : KeyboardLetters())
    if (!used.count(l.key)) {
      keys.push_back("alt+" + l.xdo);
      letters += l.xdo == "ntilde" ? "ñ" : l.xdo;
    }
  const auto boxes = TypedBoxes(window);
  ShiftPresses marks;
  for (const QPointer<QWidget>& box : boxes) {
    if (!box || !box->isVisible() || !box->isEnabled()) continue;
    const std::string what = NameOf(window) + " " + NameOf(box) + " Alt+[" + letters + "]: ";
    if (!FocusOn(window, box)) {
      failures += what + "the box takes no focus, it is on " + NameOf(QApplication::focusWidget()) + "\n";
      continue;
    }
    std::map<QPointer<QWidget>, std::string> held;
    for (const auto& b : boxes)
      if (b) held[b] = TypedText(b);
    std::string pressed;
    {
      PressWatch watch;
      if (!PressKeys(keys, marks)) {
        failures += what + "the keys never reached the program\n";
        continue;
      }
      for (const auto& p : watch.pressed())
        if (p) pressed += NameOf(p) + " ";
    }
    if (!pressed.empty()) failures += what + "pressed " + pressed + "\n";
    if (!Holds(box, QApplication::focusWidget()))
      failures += what + "the focus went to " + NameOf(QApplication::focusWidget()) + "\n";
    for (const auto& b : boxes)
      if (b && TypedText(b) != held[b])
        failures += what + NameOf(b) + " went from " + held[b] + " to " + TypedText(b) + "\n";
  }
  QLineEdit* free = UseSpanishKeyboard() ? FreeTextBox(boxes) : nullptr;
  if (!free) return failures;
  const std::string what = NameOf(window) + " " + NameOf(free) + " AltGr: ";
  if (!FocusOn(window, free)) return failures + what + "the box takes no focus\n";
  // What the box does as it takes the focus (choosing its text) done, the
  // signs go at its end.
  WaitFor([] { return false; }, 100);
  free->end(false);
  const QString before = free->text();
  if (!PressKeys({"ISO_Level3_Shift+2", "ISO_Level3_Shift+e"}, marks))
    return failures + what + "the keys never reached the program\n";
  if (free->text() != before + QString::fromUtf8("@€"))
    failures += what + "AltGr+2 AltGr+E made \"" + before.toStdString() + "\" into \"" +
                free->text().toStdString() + "\"\n";
  if (!PressKeys({"BackSpace", "BackSpace"}, marks) || free->text() != before)
    failures += what + "the signs were not taken back: \"" + free->text().toStdString() + "\"\n";
  return failures;
}

// Presses each Alt key that `window` shows, the window holding the
// keyboard, then the letters it leaves free (AltLettersTypeNothing); every
// failure, one a line ("" when each key reached its own control alone and
// the free ones typed nothing).  `keysSeen` gets the keys pressed, for the
// caller to check that the sweep found the controls it must.
inline std::string SweepAltKeys(QWidget* window, std::vector<std::string>* keysSeen = nullptr) {
  std::string failures;
  const auto controls = AltKeyControls(window);
  for (const AltKeyControl& c : controls) {
    if (!c.control || !c.control->isVisible()) continue;
    const std::string what = NameOf(window) + " " + c.caption.toStdString() + " (" + NameOf(c.control) + ")";
    const std::string key = XdoKey(c.key);
    if (key.empty()) {
      failures += what + ": a letter the sweep cannot type\n";
      continue;
    }
    if (keysSeen) keysSeen->push_back(key);
    if (!WaitFor([&] { return HoldsTheKeyboard(window); })) {
      failures += what + ": the window does not hold the keyboard\n";
      continue;
    }
    bool reached = false;
    std::string outside;
    {
      PressWatch watch;
      if (RunTool({"xdotool", "key", key}) != 0) {
        failures += what + ": xdotool failed\n";
        continue;
      }
      reached = WaitFor([&] { return Reached(c, watch); }, 3000);
      // Time for a key that went elsewhere too to show there.
      WaitFor([] { return false; }, 150);
      for (const auto& p : watch.pressed())
        if (p && p != c.control && p->window() != window) outside += "pressed " + NameOf(p) + "; ";
      outside += watch.FocusMovedOutside(window);
    }
    if (!reached)
      failures += what + " " + key + ": not reached, focus on " + NameOf(QApplication::focusWidget()) + "\n";
    if (!outside.empty()) failures += what + " " + key + ": " + outside + "\n";
  }
  return failures + AltLettersTypeNothing(window);
}

// The sweep of a window that has just opened, once it holds the keyboard.
inline std::string SweepOnceItHoldsTheKeyboard(QWidget* window,
                                               std::vector<std::string>* keysSeen = nullptr) {
  if (!WaitFor([&] { return HoldsTheKeyboard(window); })) return NameOf(window) + " holds no keyboard\n";
  return SweepAltKeys(window, keysSeen);
}

// Runs `sweep` (by default the Alt key sweep) on the next modal window
// that `open` shows, then closes it as Escape would unless the sweep closed
// it; the sweep's failures, or a line that no window opened.
inline std::string SweepNextModal(
    const std::function<void()>& open, const std::function<std::string(QWidget*)>& sweep = [](QWidget* w) {
      return SweepOnceItHoldsTheKeyboard(w);
    }) {
  std::string result = "no modal window opened\n";
  OnNextModal(open, [&](QWidget* m) { result = sweep(m); });
  return result;
}

}  // namespace testing_support

// In the SetUp of a sweep's test, once its X server runs.
#define SKIP_WITHOUT_SPANISH_KEYBOARD()       \
  if (!testing_support::UseSpanishKeyboard()) \
  GTEST_SKIP() << "setxkbmap cannot set the Spanish keyboard on the test's X server"
