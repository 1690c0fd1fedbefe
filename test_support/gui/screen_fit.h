// Windows that fit a control room's screen, checked through the X server:
// the window's outer rectangle (the window manager's frame included) lies
// inside the screen's work area, every visible control lies where the user
// can reach it (on the window and on the screen, or inside a scrolled area
// whose view is), no control overlaps a sibling, and every caption fits
// (caption_fit.h).  For the window tests built with SCREENS, which run
// each case on an Xvfb of every size named there, with and without openbox.
#pragma once

#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "test_support/gui/caption_fit.h"
#include "test_support/gui/wait.h"
#include "ui_helpers/x11/x11_windows.h"

namespace testing_support {

inline QRect AsQRect(const x11::Rect& r) { return QRect(r.x, r.y, r.width, r.height); }

// The size of the screen the test program runs on ("1366x768").
inline std::string ScreenName() {
  const QRect r = AsQRect(x11::Geometry(x11::Root()).value_or(x11::Rect{}));
  return std::to_string(r.width()) + "x" + std::to_string(r.height());
}

// The outermost window under the root that holds `w`: the frame that a
// window manager drew around it, or the window itself.
inline x11::Window OuterWindow(x11::Window w) {
  for (;;) {
    const x11::Window p = x11::Parent(w);
    if (!p || p == x11::Root()) return w;
    w = p;
  }
}

// The window's rectangle on the screen with its frame, as the X server has it.
inline QRect OuterRect(const QWidget* w) {
  x11::Sync();
  return AsQRect(x11::Geometry(OuterWindow(static_cast<x11::Window>(w->winId()))).value_or(x11::Rect{}));
}

inline QRect WorkArea() { return AsQRect(x11::WorkArea().value_or(x11::Rect{})); }

// Shown, framed by the window manager when there is one, and no longer
// being moved or sized.
inline bool Settled(const QWidget* w, bool managed) {
  const auto id = static_cast<x11::Window>(w->winId());
  if (!w->isVisible() || !x11::Viewable(id)) return false;
  if (managed && OuterWindow(id) == id) return false;
  const QRect first = OuterRect(w);
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    ::usleep(20000);
  }
  return OuterRect(w) == first && first.width() > 0;
}

// Shows a top-level window and waits until the X server has it in place.
inline bool ShowSettled(QWidget* w, bool managed) {
  if (!w->isVisible()) w->show();
  return WaitFor([&] { return Settled(w, managed); }, 10000);
}

namespace screen_fit_detail {

// The widgets a user works with; their insides (a combo box's button, a
// spin box's text) are the widget's own business.
inline bool IsControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QLabel*>(w) ||
         qobject_cast<const QSlider*>(w) || qobject_cast<const QTabBar*>(w) ||
         qobject_cast<const QGroupBox*>(w);
}

// Inside a widget that draws its own parts: not checked on their own.
inline bool InsideCompound(const QWidget* w, const QWidget* root) {
  for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
    if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
        qobject_cast<const QAbstractButton*>(p) || qobject_cast<const QTabBar*>(p) ||
        qobject_cast<const QDialogButtonBox*>(p))
      return true;
    if (qobject_cast<const QAbstractScrollArea*>(p) && !qobject_cast<const QScrollArea*>(p)) return true;
  }
  return false;
}

inline QRect GlobalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The scrolled area that holds `w` inside its scrolled widget, if any.
inline const QScrollArea* ScrolledIn(const QWidget* w, const QWidget* root) {
  for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
    if (auto* area = qobject_cast<const QScrollArea*>(p)) return area;
  return nullptr;
}

inline bool Shown(const QWidget* w, const QWidget* root) {
  return w->isVisibleTo(root) && w->width() > 0 && w->height() > 0;
}

}  // namespace screen_fit_detail

// Every visible control of the window that the user cannot reach: cut by
// the widget that holds it, or off the screen's work area `area` (a control
// inside a scrolled area is reached by scrolling, so there the area's view
// must lie on the screen instead).
inline std::vector<Misfit> ControlsOutOfReach(const QWidget* root, const QRect& area) {
  using namespace screen_fit_detail;
  std::vector<Misfit> out;
  for (const QWidget* w : root->findChildren<QWidget*>()) {
    if (w->isWindow() || !IsControl(w) || !Shown(w, root) || InsideCompound(w, root)) continue;
    const QScrollArea* scrolled = ScrolledIn(w, root);
    const QWidget* stop = scrolled ? scrolled->widget() : root;
    // Each widget between the control and the window (or the scrolled
    // widget) shows only what lies inside it.
    const QRect whole = GlobalRect(w);
    QRect seen = whole;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      seen &= GlobalRect(p);
      if (p == stop) break;
    }
    if (seen != whole) {
      out.push_back({WidgetPath(w, root), QString(), "cut by what holds it", whole.width() * whole.height(),
                     seen.width() * seen.height()});
      continue;
    }
    const QRect onScreen = scrolled ? GlobalRect(scrolled->viewport()) : GlobalRect(w);
    if (!area.contains(onScreen))
      out.push_back({WidgetPath(w, root), QString(), "off the screen", onScreen.right(), area.right()});
  }
  return out;
}

// Every pair of visible controls in one container that cover each other.
inline std::vector<Misfit> OverlappingControls(const QWidget* root) {
  using namespace screen_fit_detail;
  std::vector<Misfit> out;
  std::vector<const QWidget*> controls;
  for (const QWidget* w : root->findChildren<QWidget*>())
    if (!w->isWindow() && Shown(w, root) && !InsideCompound(w, root) &&
        (IsControl(w) || !w->findChildren<QWidget*>().isEmpty()))
      controls.push_back(w);
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const QWidget* a = controls[i];
      const QWidget* b = controls[j];
      if (a->parentWidget() != b->parentWidget()) continue;
      const QRect both = a->geometry() & b->geometry();
      if (both.isEmpty()) continue;
      out.push_back({WidgetPath(a, root) + " & " + WidgetPath(b, root), QString(), "overlap", both.width(),
                     both.height()});
    }
  return out;
}

// All that a window fails of the screen it opened on, one line a fault
// ("" when it fits): its frame against the work area, unreachable and
// overlapping controls, captions that do not fit.
inline std::string ScreenMisfits(const QWidget* window) {
  const QRect area = WorkArea();
  const QRect outer = OuterRect(window);
  std::string out;
  if (!area.contains(outer))
    out += "window " + window->objectName().toStdString() + " at " + std::to_string(outer.x()) + "," +
           std::to_string(outer.y()) + " " + std::to_string(outer.width()) + "x" +
           std::to_string(outer.height()) + " is not inside the work area " + std::to_string(area.width()) +
           "x" + std::to_string(area.height()) + "\n";
  out += Describe(ControlsOutOfReach(window, area));
  out += Describe(OverlappingControls(window));
  out += Describe(CaptionsThatDoNotFit(window));
  return out;
}

}  // namespace testing_support
