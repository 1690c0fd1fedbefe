#include "ui_helpers/base/long_step.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <vector>

namespace ui {
namespace {

bool IsUserInput(QEvent::Type t) {
  switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// The widget an event is for: the widget itself, the top-level widget of a
// window, or the widget that owns an action or a shortcut.
QWidget* WidgetOf(QObject* o) {
  if (o->isWidgetType()) return static_cast<QWidget*>(o);
  if (o->isWindowType()) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == o) return w;
    return nullptr;
  }
  for (QObject* p = o->parent(); p; p = p->parent())
    if (p->isWidgetType()) return static_cast<QWidget*>(p);
  return nullptr;
}

class InputFilter : public QObject {
 public:
  // The modal window that was open when each running step began, the
  // innermost last.
  std::vector<QPointer<QWidget>> modalAtStart;

  bool eventFilter(QObject* o, QEvent* e) override {
    const bool closeRequest = e->type() == QEvent::Close && e->spontaneous() && o->isWidgetType();
    if (!closeRequest && !IsUserInput(e->type())) return false;
    if (OpenedByTheStep(o)) return false;
    if (closeRequest) e->ignore();  // the window stays open
    return true;
  }

 private:
  // A question that the running step itself asks is answered as usual.
  bool OpenedByTheStep(QObject* o) const {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == modalAtStart.back()) return false;
    for (QWidget* w = WidgetOf(o); w; w = w->parentWidget())
      if (w == modal) return true;
    return false;
  }
};

InputFilter*& Filter() {
  static InputFilter* filter = nullptr;
  return filter;
}

}  // namespace

LongStep::LongStep() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  InputFilter*& f = Filter();
  if (!f) {
    f = new InputFilter;
    QCoreApplication::instance()->installEventFilter(f);
  }
  f->modalAtStart.emplace_back(QApplication::activeModalWidget());
  active_ = true;
}

LongStep::~LongStep() {
  InputFilter*& f = Filter();
  if (!active_ || !f) return;
  f->modalAtStart.pop_back();
  if (!f->modalAtStart.empty()) return;
  // Deleting the filter takes it off the application.
  delete f;
  f = nullptr;
}

bool LongStep::Running() { return Filter() != nullptr; }

}  // namespace ui
