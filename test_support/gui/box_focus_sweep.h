#pragma once
// A message or input box opened from a window by the user's keys, through
// the X server (xdotool), and closed by Enter or by a click on its button:
// the window it came from must hold the keys again, as the toolkit has it
// and as the X server has it (the input focus inside the window and, under
// a window manager, _NET_ACTIVE_WINDOW naming it), with the focus on the
// control that had it, and the next Alt key must reach that window's own
// control and nothing of another window.  Each case is a line of a table:
// the window, the keys that open its box, the Alt key pressed afterwards.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "test_support/gui/alt_key_sweep.h"
#include "test_support/gui/next_modal.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/xvfb_server.h"
#include "ui_helpers/x11/x11_windows.h"

namespace testing_support {

enum class BoxClosing { Enter, Click };

inline const char* NameOf(BoxClosing c) { return c == BoxClosing::Enter ? "Enter" : "a click"; }

struct BoxFromWindow {
  // What the case is, for the failures.
  std::string name;
  // The window the box comes from, shown, with the focus where the user
  // leaves it before the keys.
  std::function<QWidget*()> window;
  // The keys that open the box (xdotool's names, "alt+b").
  std::vector<std::string> keys;
  // The Alt key pressed once the box is gone, a key of the window's own;
  // "" for a window that shows none.
  std::string nextAltKey;
  // The control that must have the focus once the box is gone; none for
  // the one that had it before the keys.
  std::function<QWidget*()> focusAfter = nullptr;
};

// The button that Enter presses in a box: its default button, or its
// first accepting one.
inline QAbstractButton* EnterButtonOf(QWidget* box) {
  if (auto* m = qobject_cast<QMessageBox*>(box))
    if (m->defaultButton()) return m->defaultButton();
  if (auto* bb = box->findChild<QDialogButtonBox*>())
    for (QAbstractButton* b : bb->buttons())
      if (bb->buttonRole(b) == QDialogButtonBox::AcceptRole || bb->buttonRole(b) == QDialogButtonBox::YesRole)
        return b;
  return nullptr;
}

inline bool IsBox(QWidget* w) { return qobject_cast<QMessageBox*>(w) || qobject_cast<QInputDialog*>(w); }

inline std::string WindowName(x11::Window w) {
  return w ? std::to_string(w) + " \"" + x11::Title(w) + "\"" : std::string("none");
}

// Whether the X server and the window manager give the keys to `window`.
inline std::string XKeysMisplaced(QWidget* window, bool managed) {
  std::string out;
  const auto own = static_cast<x11::Window>(window->winId());
  if (!x11::Inside(x11::InputFocus(), own)) out += "X input focus on " + WindowName(x11::InputFocus()) + "; ";
  if (managed && x11::ActiveWindow() != own)
    out += "_NET_ACTIVE_WINDOW " + WindowName(x11::ActiveWindow()) + "; ";
  return out;
}

// Opens the box of `c` by its keys, closes it as `closing` says and checks
// where the keys went; every failure, one a line.
inline std::string BoxGivesTheKeysBack(const BoxFromWindow& c, BoxClosing closing, bool managed) {
  const std::string what = c.name + ", closed by " + NameOf(closing) + ": ";
  QPointer<QWidget> window = c.window();
  if (!window) return what + "no window\n";
  if (!WaitFor([&] { return HoldsTheKeyboard(window); }, 5000))
    return what + NameOf(window) + " holds no keyboard before the keys\n";
  QPointer<QWidget> before = QApplication::focusWidget();
  std::string failures;
  bool closed = false;
  const bool opened = OnNextModal(
      [&] {
        std::vector<std::string> args = {"xdotool", "key"};
        args.insert(args.end(), c.keys.begin(), c.keys.end());
        if (RunTool(args) != 0) {
          failures += what + "xdotool failed\n";
          return;
        }
        WaitFor([&] { return closed; }, 10000);
      },
      [&](QWidget* box) {
        if (!IsBox(box)) failures += what + "the keys opened " + NameOf(box) + ", no message or input box\n";
        if (!WaitFor([&] { return HoldsTheKeyboard(box); }, 5000))
          failures += what + "the box holds no keyboard\n";
        // The box is a box of the window it came from.
        if (!box->parentWidget() || box->parentWidget()->window() != window)
          failures += what + "the box is owned by " +
                      (box->parentWidget() ? NameOf(box->parentWidget()->window()) : std::string("none")) +
                      "\n";
        int rc = 0;
        if (closing == BoxClosing::Enter) {
          rc = RunTool({"xdotool", "key", "Return"});
        } else if (QAbstractButton* b = EnterButtonOf(box)) {
          const QPoint at = b->mapToGlobal(b->rect().center());
          rc =
              RunTool({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
        } else {
          failures += what + "the box shows no button to click\n";
        }
        if (rc != 0) failures += what + "xdotool failed\n";
        if (!WaitFor([&] { return !box || !box->isVisible(); }, 5000)) failures += what + "the box stayed\n";
        closed = true;
      });
  if (!opened) return failures + what + "the keys opened no box\n";
  if (!window) return failures + what + "the window is gone\n";
  if (!WaitFor([&] { return HoldsTheKeyboard(window) && XKeysMisplaced(window, managed).empty(); }, 3000)) {
    QWidget* active = QApplication::activeWindow();
    return failures + what + "the keys went to " + NameOf(active) + " (" + XKeysMisplaced(window, managed) +
           "), not to " + NameOf(window) + "\n";
  }
  // Time for a window manager's late choice to show.
  WaitFor([] { return false; }, 300);
  if (!HoldsTheKeyboard(window) || !XKeysMisplaced(window, managed).empty())
    return failures + what + "the keys left " + NameOf(window) + " for " +
           NameOf(QApplication::activeWindow()) + " (" + XKeysMisplaced(window, managed) + ")\n";
  QWidget* expected = c.focusAfter ? c.focusAfter() : before.data();
  if (expected && !Holds(expected, QApplication::focusWidget()))
    failures += what + "the focus is on " + NameOf(QApplication::focusWidget()) + ", not on " +
                NameOf(expected) + "\n";

  // The next Alt key is the window's own.
  if (c.nextAltKey.empty()) return failures;
  const auto controls = AltKeyControls(window);
  const AltKeyControl* target = nullptr;
  for (const AltKeyControl& k : controls)
    if (XdoKey(k.key) == c.nextAltKey) target = &k;
  if (!target) return failures + what + c.nextAltKey + " is no key of " + NameOf(window) + "\n";
  bool reached = false;
  std::string outside;
  {
    PressWatch watch;
    if (RunTool({"xdotool", "key", c.nextAltKey}) != 0) return failures + what + "xdotool failed\n";
    reached = WaitFor([&] { return Reached(*target, watch); }, 3000);
    WaitFor([] { return false; }, 150);
    for (const auto& p : watch.pressed())
      if (p && p->window() != window) outside += "pressed " + NameOf(p) + "; ";
    outside += watch.FocusMovedOutside(window);
  }
  if (!reached)
    failures += what + c.nextAltKey + " did not reach " + NameOf(target->control) + ", focus on " +
                NameOf(QApplication::focusWidget()) + "\n";
  if (!outside.empty()) failures += what + c.nextAltKey + ": " + outside + "\n";
  return failures;
}

// Every case of the table closed both ways; every failure, one a line.
inline std::string SweepBoxFocus(const std::vector<BoxFromWindow>& cases, bool managed) {
  std::string failures;
  for (const BoxFromWindow& c : cases)
    for (const BoxClosing closing : {BoxClosing::Enter, BoxClosing::Click})
      failures += BoxGivesTheKeysBack(c, closing, managed);
  return failures;
}

}  // namespace testing_support
