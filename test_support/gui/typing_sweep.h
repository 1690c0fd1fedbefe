#pragma once
// Typing through the X server (xdotool, real key codes) as the operators
// type, on the Spanish and on the US keyboard, into every box of a window
// that takes free text (text and password boxes, editable drop-down lists,
// text areas), found by walking the window's widgets so that a box added
// later meets the same sweep: the signs that need Shift or AltGr there,
// the letters of dead keys, "ñ" and "ç", the keypad's digits and signs with
// Num Lock on and off, and Shift, Caps Lock and Num Lock pressed alone
// between two characters.  The box must hold what was typed and keep the
// focus, no other box of the window may change (but those the window works
// out from it), and no button of any window may go down.
//
// A box that holds something else than its text (a date box) has rows of
// its own: the keys, and the check of what it holds.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "test_support/gui/alt_key_sweep.h"
#include "test_support/gui/keyboard_layout.h"
#include "test_support/gui/next_modal.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/xvfb_server.h"

namespace testing_support {

// One row of typing: the keys, each a text typed as the keyboard types it
// ("type:1/12/26": Shift and AltGr pressed where the layout needs them) or
// a key as xdotool names it ("KP_End", "Shift_L"), and what an empty box
// then holds.
struct TypingRow {
  std::string what;
  std::vector<std::string> keys;
  QString holds;
  // Num Lock as the row needs it at its start; the row leaves it so.
  bool numLock = false;
};

// The keypad's keys by the name of what they do with Num Lock off: with it
// on the same keys type the digits and the decimal sign.  (xdotool, given
// the name of a digit, would press Num Lock itself and leave it turned.)
inline std::vector<std::string> KeypadDigits() {
  return {"KP_End",   "KP_Down", "KP_Next", "KP_Left",  "KP_Begin",
          "KP_Right", "KP_Home", "KP_Up",   "KP_Prior", "KP_Insert"};
}

// What every box that takes free text must hold after each row, from empty.
inline std::vector<TypingRow> FreeTextRows(Keyboard k) {
  std::vector<TypingRow> rows;
  // With Num Lock off the keypad moves the cursor; its signs type all the same.
  rows.push_back({"the keypad with Num Lock off",
                  {"type:ab", "KP_Home", "type:c", "KP_End", "type:d", "KP_Divide", "KP_Multiply",
                   "KP_Subtract", "KP_Add"},
                  "cabd/*-+",
                  false});
  TypingRow keypad{"the keypad with Num Lock on", KeypadDigits(), "1234567890.", true};
  keypad.keys.push_back("KP_Delete");
  rows.push_back(keypad);
  if (k == Keyboard::Spanish) {
    rows.push_back({"the signs of Shift and AltGr",
                    {"type:/:;-.,()=?¿!¡\"'ªº@#€~\\|"},
                    QString::fromUtf8("/:;-.,()=?¿!¡\"'ªº@#€~\\|"),
                    true});
    rows.push_back({"the dead keys, ñ and ç",
                    {"dead_acute", "a", "dead_diaeresis", "u", "dead_acute", "shift+e", "type:ñçÑÇ"},
                    QString::fromUtf8("áüÉñçÑÇ"),
                    true});
  } else {
    rows.push_back({"the signs of Shift", {"type:/:;-.,()=?!\"'@#~\\|"}, "/:;-.,()=?!\"'@#~\\|", true});
  }
  rows.push_back({"Shift, Caps Lock and Num Lock alone between two characters",
                  {"type:1", "Shift_L", "type:2", "Caps_Lock", "type:3", "Caps_Lock", "Num_Lock", "type:4",
                   "Num_Lock", "type:a", "Caps_Lock", "type:b", "Caps_Lock", "type:c", "Shift_R", "type:d"},
                  "1234aBcd",
                  true});
  return rows;
}

// All the rows one after the other, Num Lock pressed between them as the
// next one needs it; the row of them all starts with Num Lock as the first.
inline TypingRow AllOf(const std::vector<TypingRow>& rows) {
  TypingRow all{"all the rows", {}, {}, rows.empty() ? false : rows.front().numLock};
  bool lock = all.numLock;
  for (const TypingRow& r : rows) {
    if (r.numLock != lock) all.keys.push_back("Num_Lock");
    lock = r.numLock;
    all.keys.insert(all.keys.end(), r.keys.begin(), r.keys.end());
    all.holds += r.holds;
  }
  if (lock != all.numLock) all.keys.push_back("Num_Lock");
  return all;
}

// The keys that type a text, as xdotool names them: xdotool presses each
// with the modifiers the keyboard needs for it, on the key code the
// keyboard has for it (a sign the keyboard has not gets a spare code, which
// the program may read before it knows it: no row types one).  A letter
// with an acute accent or a diaeresis is its dead key and its letter, as on
// the Spanish keyboard; a letter beyond Latin-1 that the Spanish keyboard
// has on AltGr goes by the keyboard's own name for it.
inline std::vector<std::string> KeysOf(const QString& text) {
  static const std::map<char32_t, const char*> kNamed = {
      {U'\u20AC', "EuroSign"}, {U'\u0141', "Lstroke"}, {U'\u0142', "lstroke"},
      {U'\u0126', "Hstroke"},  {U'\u0127', "hstroke"}, {U'\u0166', "Tslash"},
      {U'\u0167', "tslash"},   {U'\u014A', "ENG"},     {U'\u014B', "eng"},
  };
  static const std::map<char32_t, const char*> kDead = {{U'\u0301', "dead_acute"},
                                                        {U'\u0308', "dead_diaeresis"}};
  std::vector<std::string> keys;
  for (const uint u : text.toUcs4()) {
    const char32_t c = u;
    const QList<uint> parts = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D).toUcs4();
    if (parts.size() == 2 && kDead.count(parts[1])) {
      const char32_t letter = parts[0];
      keys.push_back(kDead.at(parts[1]));
      for (const std::string& k : KeysOf(QString::fromUcs4(&letter, 1))) keys.push_back(k);
      continue;
    }
    char name[16];
    if (auto it = kNamed.find(c); it != kNamed.end())
      std::snprintf(name, sizeof name, "%s", it->second);
    else if (c < 0x100)
      std::snprintf(name, sizeof name, "0x%x", c);
    else
      std::snprintf(name, sizeof name, "U%04X", c);
    keys.push_back(name);
  }
  return keys;
}

// Counts the presses of the right Ctrl that reach a window of the program:
// the mark that the keys sent before it have been served (no row presses
// it, and xdotool types with the left Shift and AltGr).
class TypingMarks : public QObject {
 public:
  TypingMarks() { QCoreApplication::instance()->installEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    constexpr quint32 kControlR = 0xffe4;
    if (e->type() == QEvent::KeyPress && o->isWindowType() &&
        static_cast<QKeyEvent*>(e)->nativeVirtualKey() == kControlR)
      ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

// Whether `key` begins what the input method composes: a dead key or
// Compose.
inline bool BeginsAComposedSign(const std::string& key) {
  return key.rfind("dead_", 0) == 0 || key.find("+dead_") != std::string::npos || key == "Multi_key";
}

// The keys of a row sent through the X server, then the mark; true once
// the program has served them.  The input method takes each key as the
// program reads it, before the keys read with it reach their window: a sign
// it composes of keys read in one go with those before them would be typed
// ahead of them.  So the keys before a dead key or Compose are served
// first, as an operator's are.
// Without `serveTheLast` the last key (or the keys of the sign it ends) goes
// without the mark once all before it are served, and is not waited for: it
// may close a window that a call of the test holds up, and leave no window
// of the program to take the mark.
inline bool TypeServed(const std::vector<std::string>& keys, TypingMarks& marks, bool serveTheLast = true) {
  std::vector<std::string> pressed;
  for (const std::string& k : keys) {
    if (k.rfind("type:", 0) != 0) {
      pressed.push_back(k);
      continue;
    }
    for (const std::string& t : KeysOf(QString::fromStdString(k.substr(5)))) pressed.push_back(t);
  }
  size_t unmarked = pressed.size();
  if (!serveTheLast && unmarked > 0)
    for (--unmarked; unmarked > 0 && BeginsAComposedSign(pressed[unmarked - 1]);) --unmarked;
  std::vector<std::string> args = {"xdotool", "key", "--delay", "1"};
  const auto served = [&] {
    const int before = marks.count();
    args.push_back("Control_R");
    if (RunTool(args) != 0 || !WaitFor([&] { return marks.count() > before; }, 10000)) return false;
    args.resize(4);
    return true;
  };
  bool composing = false;
  for (size_t i = 0; i < pressed.size(); ++i) {
    // (Not between two: the input method would take the mark for part of
    // the sign, and a second Compose ends the first.)
    const bool begins = BeginsAComposedSign(pressed[i]);
    if (((begins && !composing) || i == unmarked) && args.size() > 4 && !served()) return false;
    composing = begins;
    args.push_back(pressed[i]);
  }
  if (!serveTheLast) return args.size() == 4 || RunTool(args) == 0;
  if (!served()) return false;
  QCoreApplication::processEvents();
  return true;
}

// The boxes of `window` whose text is what the operator types.
inline std::vector<QPointer<QWidget>> FreeTextBoxes(QWidget* window) {
  std::vector<QPointer<QWidget>> out;
  for (const QPointer<QWidget>& b : TypedBoxes(window)) {
    if (auto* c = qobject_cast<QComboBox*>(b.data())) {
      if (c->isEditable() && c->lineEdit() && !c->lineEdit()->isReadOnly()) out.push_back(b);
    } else if (qobject_cast<QLineEdit*>(b.data()) || qobject_cast<QPlainTextEdit*>(b.data()) ||
               qobject_cast<QTextEdit*>(b.data())) {
      out.push_back(b);
    }
  }
  return out;
}

// The text of a free box, and the box given a text.
inline QString BoxText(const QWidget* w) {
  if (auto* l = qobject_cast<const QLineEdit*>(w)) return l->text();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
  return {};
}

inline void SetBoxText(QWidget* w, const QString& text) {
  if (auto* l = qobject_cast<QLineEdit*>(w)) l->setText(text);
  if (auto* c = qobject_cast<QComboBox*>(w)) c->setEditText(text);
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(text);
  if (auto* t = qobject_cast<QTextEdit*>(w)) t->setPlainText(text);
}

// The boxes a window works out from another: while `box` is typed into,
// `follower` may change with it ("PrecioTotal" with each price).
struct Follows {
  std::string box;
  std::string follower;
};

inline bool Followed(const std::vector<Follows>& follows, const QWidget* box, const QWidget* other) {
  for (const Follows& f : follows)
    if (box->objectName().toStdString() == f.box && other->objectName().toStdString() == f.follower)
      return true;
  return false;
}

// Keys pressed into a box of `window`, the window holding the keyboard:
// what is wrong afterwards ("" when nothing) but for what the box holds,
// which `holds` tells ("" when right).  `prepare` readies the box once it
// has the focus (empties it).
inline std::string AfterTypingInBox(QWidget* window, QWidget* box, const std::vector<std::string>& keys,
                                    bool numLock, const std::function<void()>& prepare,
                                    const std::function<std::string()>& holds,
                                    const std::vector<Follows>& follows = {}) {
  if (!FocusOn(window, box)) return "the box takes no focus, it is on " + NameOf(QApplication::focusWidget());
  // What the box does as it takes the focus (choosing its text) done.
  WaitFor([] { return false; }, 50);
  if (!SetNumLock(numLock)) return "Num Lock cannot be set";
  if (prepare) prepare();
  const auto boxes = TypedBoxes(window);
  std::map<QPointer<QWidget>, std::string> held;
  for (const auto& b : boxes)
    if (b) held[b] = TypedText(b);
  const QPointer<QWidget> modal = QApplication::activeModalWidget();
  std::string out, pressed;
  TypingMarks marks;
  {
    PressWatch watch;
    if (!TypeServed(keys, marks)) return "the keys never reached the program";
    // A wrong text may still be on its way: what the box shows last counts.
    WaitFor([&] { return holds().empty(); }, 2000);
    for (const auto& p : watch.pressed())
      if (p) pressed += NameOf(p) + " ";
    out += watch.FocusMovedOutside(window);
  }
  out += holds();
  if (!pressed.empty()) out += "pressed " + pressed + "; ";
  if (!Holds(box, QApplication::focusWidget()))
    out += "the focus went to " + NameOf(QApplication::focusWidget()) + "; ";
  if (QApplication::activeModalWidget() != modal)
    out += "a window opened: " + NameOf(QApplication::activeModalWidget()) + "; ";
  if (QWidget* popup = QApplication::activePopupWidget()) out += "a list opened: " + NameOf(popup) + "; ";
  for (const auto& b : boxes)
    if (b && b != box && !Followed(follows, box, b) && TypedText(b) != held[b])
      out += NameOf(b) + " went from " + held[b] + " to " + TypedText(b) + "; ";
  return out;
}

// A row typed into an empty free box: what is wrong ("" when nothing).
inline std::string TypeRowInto(QWidget* window, QWidget* box, const TypingRow& row,
                               const std::vector<Follows>& follows = {}) {
  return AfterTypingInBox(
      window, box, row.keys, row.numLock, [box] { SetBoxText(box, QString()); },
      [box, &row]() -> std::string {
        const QString text = BoxText(box);
        return text == row.holds ? ""
                                 : "the box holds \"" + text.toStdString() + "\", not \"" +
                                       row.holds.toStdString() + "\"; ";
      },
      follows);
}

// Each row of FreeTextRows typed into each free box of `window` on the
// keyboard `k`: first all of them in one go, and where that fails one by
// one, to name the row.  The boxes get back the text they held, and Num
// Lock ends off.  Every failure, one a line.
inline std::string TypingKeepsWhatWasTyped(QWidget* window, Keyboard k,
                                           const std::vector<Follows>& follows = {}, int* swept = nullptr) {
  if (!UseKeyboard(k)) return std::string("setxkbmap cannot set the ") + NameOf(k) + " keyboard\n";
  std::string failures;
  const std::vector<TypingRow> rows = FreeTextRows(k);
  const TypingRow all = AllOf(rows);
  for (const QPointer<QWidget>& box : FreeTextBoxes(window)) {
    if (!box || !box->isVisible() || !box->isEnabled()) continue;
    if (swept) ++*swept;
    const QString was = BoxText(box);
    const std::string what = NameOf(window) + " " + NameOf(box) + " (" + NameOf(k) + " keyboard) ";
    if (!TypeRowInto(window, box, all, follows).empty()) {
      for (const TypingRow& r : rows) {
        const std::string wrong = TypeRowInto(window, box, r, follows);
        if (!wrong.empty()) failures += what + r.what + ": " + wrong + "\n";
      }
    }
    if (box) SetBoxText(box, was);
  }
  if (!SetNumLock(false)) failures += "Num Lock stays on\n";
  return failures;
}

// The same in the next modal window that `open` shows, once it holds the
// keyboard; `prepare` readies it first (chooses a kind of entry).
inline std::string TypingKeepsWhatWasTypedInNextModal(
    const std::function<void()>& open, Keyboard k, const std::function<void(QWidget*)>& prepare = nullptr) {
  std::string out = "no window opened\n";
  OnNextModal(open, [&](QWidget* w) {
    if (!WaitFor([&] { return HoldsTheKeyboard(w); })) {
      out = NameOf(w) + " holds no keyboard\n";
      return;
    }
    if (prepare) prepare(w);
    out = TypingKeepsWhatWasTyped(w, k);
  });
  return out;
}

}  // namespace testing_support
