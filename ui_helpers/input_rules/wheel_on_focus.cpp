#include "ui_helpers/input_rules/wheel_on_focus.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "ui_helpers/input_rules/app_event_filter.h"

namespace ui {
namespace {

// A box whose value the wheel steps.
bool IsSteppedBox(const QObject* o) {
  return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o);
}

// Up from `w` inside its window: the box whose value the wheel steps, when
// `w` is one or a part of one.  A scrolled area on the way is no part of a
// box: it scrolls under the wheel as it always does.
QWidget* SteppedBox(QWidget* w) {
  for (; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
    if (IsSteppedBox(w)) return w;
    if (qobject_cast<QAbstractScrollArea*>(w)) return nullptr;
  }
  return nullptr;
}

bool Focused(const QWidget* box) {
  const QWidget* f = QApplication::focusWidget();
  return box->hasFocus() || (f && box->isAncestorOf(f));
}

// Qt gives a widget of the wheel focus policy the focus under the wheel
// before the widget sees the turn: a box keeps the focus of the keyboard
// and of the click, not that one.
void NoWheelFocus(QWidget* box) {
  if ((box->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) box->setFocusPolicy(Qt::StrongFocus);
}

// The widget a turn of the wheel on a top-level window is about to reach,
// found as the toolkit finds it: in the open drop-down or menu if any,
// otherwise under the pointer.
QWidget* WheelTarget(QWindow* window, const QWheelEvent* wheel) {
  QWidget* root = QApplication::activePopupWidget();
  if (!root)
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->windowHandle() == window) root = top;
  if (!root) return nullptr;
  QWidget* under = root->childAt(root->mapFromGlobal(wheel->globalPosition()).toPoint());
  return under ? under : root;
}

// The turn goes to the scrolled areas that hold the box, the nearest first,
// until one takes it (one at the end of its range lets the next one have
// it).
void ScrollHoldersOf(QWidget* box, const QWheelEvent* wheel) {
  for (QWidget* p = box->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(p);
    if (!area || !area->isEnabled()) continue;
    QWidget* viewport = area->viewport();
    QWheelEvent turn(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                     wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                     wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
    turn.setTimestamp(wheel->timestamp());
    turn.setAccepted(false);
    QCoreApplication::sendEvent(viewport, &turn);
    if (turn.isAccepted()) return;
  }
}

class WheelOnlyWithFocus : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Polish) {
      if (IsSteppedBox(o)) NoWheelFocus(static_cast<QWidget*>(o));
      return false;
    }
    if (e->type() != QEvent::Wheel) return false;
    auto* wheel = static_cast<QWheelEvent*>(e);
    if (o->isWindowType()) {
      // Before the toolkit hands the turn to a widget (and its focus with
      // it): a box whose policy came back after it was polished.
      if (QWidget* target = WheelTarget(static_cast<QWindow*>(o), wheel))
        if (QWidget* box = SteppedBox(target)) NoWheelFocus(box);
      return false;
    }
    if (!o->isWidgetType()) return false;
    QWidget* box = SteppedBox(static_cast<QWidget*>(o));
    if (!box || Focused(box)) return false;
    ScrollHoldersOf(box, wheel);
    // Taken here: neither the box nor what lies between it and the areas
    // that scroll sees the turn.
    wheel->accept();
    return true;
  }
};

}  // namespace

void UseWheelOnlyWithFocus() { InstallApplicationFilter<WheelOnlyWithFocus>(); }

}  // namespace ui
