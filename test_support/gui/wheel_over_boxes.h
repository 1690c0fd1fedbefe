#pragma once
// The wheel swept over a window through the X server (xdotool, XTest): every
// drop-down list, number box and date box that the window shows, found by
// walking its widgets (so a box or window added later meets the same
// sweep), gets one turn up and one turn down with the real pointer over it
// while another control holds the focus; none may change its value or take
// the focus.  And a list with more than it shows still scrolls under the
// wheel.
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "test_support/gui/next_modal.h"
#include "test_support/gui/screen_fit.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/widget_name.h"
#include "test_support/gui/xvfb_server.h"

namespace testing_support {

inline bool SteppedByWheel(const QWidget* w) {
  return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// What a box holds, as the user sees it.
inline std::string BoxValue(const QWidget* box) {
  if (auto* c = qobject_cast<const QComboBox*>(box))
    return std::to_string(c->currentIndex()) + " \"" + c->currentText().toStdString() + "\"";
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(box)) return "\"" + s->text().toStdString() + "\"";
  return "";
}

// The boxes the wheel would step through that `window` shows and that can be
// used (a locked box is shown disabled and takes no turn anyway).
inline std::vector<QWidget*> SteppedBoxes(QWidget* window) {
  std::vector<QWidget*> out;
  for (QWidget* w : window->findChildren<QWidget*>())
    if (SteppedByWheel(w) && w->window() == window && w->isVisibleTo(window) && w->isEnabled())
      out.push_back(w);
  return out;
}

// Counts the turns of the wheel that reach a window of the program from the
// X server, so that a sweep knows when a turn has been served.
class WheelTurns : public QObject {
 public:
  WheelTurns() { QCoreApplication::instance()->installEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Wheel && o->isWindowType()) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

// The pointer moved to `at` (global) and one turn of the wheel there, up
// (button 4) or down (button 5); true once the program has served it.
inline bool TurnWheelAt(const QPoint& at, bool up, WheelTurns& turns) {
  const int before = turns.count();
  if (RunTool({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click",
               up ? "4" : "5"}) != 0)
    return false;
  if (!WaitFor([&] { return turns.count() > before; }, 5000)) return false;
  // What the turn sets off (a list's change and what follows it).
  QCoreApplication::processEvents();
  return true;
}

// Where the pointer reaches the middle of what shows of a box, brought into
// view first in the scrolled areas that hold it.
inline QPoint PointOver(QWidget* box) {
  for (QWidget* p = box->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(box, 4, 4);
  QCoreApplication::processEvents();
  const QRect shown = box->visibleRegion().boundingRect();
  return box->mapToGlobal((shown.isEmpty() ? box->rect() : shown).center());
}

// The window active and the focus on one of its controls that the wheel
// does not step: a button when it has one.
inline QWidget* FocusElsewhere(QWidget* window) {
  window->raise();
  window->activateWindow();
  if (!WaitFor([&] { return window->isActiveWindow(); }, 5000))
    RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window->winId())});
  WaitFor([&] { return window->isActiveWindow(); }, 5000);
  QWidget* chosen = nullptr;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled() || SteppedByWheel(w) ||
        !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
      continue;
    bool inBox = false;
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
      inBox |= SteppedByWheel(p);
    if (inBox) continue;
    if (qobject_cast<QPushButton*>(w)) {
      chosen = w;
      break;
    }
    if (!chosen) chosen = w;
  }
  if (chosen) {
    chosen->setFocus(Qt::OtherFocusReason);
    WaitFor([&] { return chosen->hasFocus(); }, 3000);
  }
  return chosen;
}

// The sweep of one window: what changed ("" when nothing did).  `boxes`
// gets how many boxes were swept.
inline std::string WheelSweep(QWidget* window, int* boxes = nullptr) {
  std::string out;
  if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
  const std::string where = NameOf(window) + ": ";
  const std::vector<QWidget*> swept = SteppedBoxes(window);
  if (boxes) *boxes = static_cast<int>(swept.size());
  WheelTurns turns;
  for (QWidget* box : swept) {
    QPointer<QWidget> focus = FocusElsewhere(window);
    if (!focus || !focus->hasFocus()) out += where + "no control other than the boxes takes the focus\n";
    std::map<QWidget*, std::string> held;
    for (QWidget* b : swept) held[b] = BoxValue(b);
    const QPoint at = PointOver(box);
    for (bool up : {true, false}) {
      const std::string turn = NameOf(box) + (up ? " wheel up" : " wheel down");
      if (!TurnWheelAt(at, up, turns)) {
        out += where + turn + ": the turn never reached the program\n";
        continue;
      }
      if (QApplication::activePopupWidget()) {
        out += where + turn + ": opened " + NameOf(QApplication::activePopupWidget()) + "\n";
        QApplication::activePopupWidget()->hide();
      }
      for (QWidget* b : swept)
        if (BoxValue(b) != held[b]) {
          out += where + turn + ": " + NameOf(b) + " went from " + held[b] + " to " + BoxValue(b) + "\n";
          held[b] = BoxValue(b);
        }
      if (QApplication::focusWidget() != focus.data())
        out += where + turn + ": the focus went from " + NameOf(focus) + " to " +
               NameOf(QApplication::focusWidget()) + "\n";
    }
  }
  return out;
}

// Every list or text area of the window with more lines than it shows
// scrolls under a turn of the wheel, with the focus elsewhere as the sweep
// leaves it.  `checked` gets how many did.
inline std::string ListsScrollUnderWheel(QWidget* window, int* checked = nullptr) {
  std::string out;
  int n = 0;
  WheelTurns turns;
  for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
    const bool list = qobject_cast<QAbstractItemView*>(area) || qobject_cast<QPlainTextEdit*>(area) ||
                      qobject_cast<QTextEdit*>(area);
    if (!list || area->window() != window || !area->isVisibleTo(window) || !area->isEnabled()) continue;
    QScrollBar* bar = area->verticalScrollBar();
    if (bar->maximum() <= 0) continue;
    FocusElsewhere(window);
    bar->setValue(0);
    const QPoint at = PointOver(area->viewport());
    if (!TurnWheelAt(at, false, turns))
      out += NameOf(window) + ": " + NameOf(area) + ": the turn never reached the program\n";
    else if (bar->value() <= 0)
      out += NameOf(window) + ": " + NameOf(area) + " did not scroll under the wheel\n";
    bar->setValue(0);
    ++n;
  }
  if (checked) *checked = n;
  return out;
}

// A window shown and swept: its boxes, then its lists; what failed, and the
// boxes and lists met added to `count`.
struct SweepCount {
  int boxes = 0, lists = 0;
};
inline std::string SweepShown(QWidget* window, bool managed, SweepCount& count) {
  if (!window->isVisible()) window->show();
  if (!ShowSettled(window, managed)) return NameOf(window) + ": not shown\n";
  int n = 0;
  std::string out = WheelSweep(window, &n);
  count.boxes += n;
  out += ListsScrollUnderWheel(window, &n);
  count.lists += n;
  return out;
}

}  // namespace testing_support
