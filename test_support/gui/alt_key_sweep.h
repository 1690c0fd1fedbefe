#pragma once
// The Alt keys of a window, pressed through the X server (xdotool) one by
// one: every button, label and frame of the window whose caption marks a
// letter with "&" is found by walking the window's widgets, so a control
// or window added later meets the same sweep.  Each key must reach that
// window's own control (a button pressed, a label's buddy or a frame's
// control focused) and nothing of another window: no button pressed there,
// no focus moved there.
//
// The buttons are pressed without running what they do: a button's signals
// are held from the moment it goes down until its press is over, and the
// check marks it changed are put back, so one sweep can press "&Salir",
// "&Grabar" or "&Eliminar" and go on with the same window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "test_support/gui/next_modal.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/xvfb_server.h"
#include "ui_helpers/x11/x11_windows.h"

namespace testing_support {

// A control that shows an Alt key.
struct AltKeyControl {
  QPointer<QWidget> control;
  QString caption;
  QKeySequence key;
};

inline std::string NameOf(const QWidget* w) {
  if (!w) return "(none)";
  const std::string name = w->objectName().toStdString();
  return name.empty() ? std::string(w->metaObject()->className()) : name;
}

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

// Presses each Alt key that `window` shows, the window holding the
// keyboard; every failure, one a line ("" when each key reached its own
// control alone).  `keysSeen` gets the keys pressed, for the caller to
// check that the sweep found the controls it must.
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
  return failures;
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
