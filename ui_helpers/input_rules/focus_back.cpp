#include "ui_helpers/input_rules/focus_back.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "ui_helpers/input_rules/app_event_filter.h"

namespace ui {
namespace {

bool TakesFocusBack(const QWidget* w) {
  switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool:
      return true;
    default:
      return false;
  }
}

// The window that takes the focus after `closing`: its owner's window, or
// the modal window in front of it; none when neither is there to take it.
QWidget* NextHolder(QWidget* closing) {
  QWidget* parent = closing->parentWidget();
  if (!parent) return nullptr;
  QWidget* owner = parent->window();
  if (QWidget* modal = QApplication::activeModalWidget();
      modal && modal != closing && modal != owner && modal->isVisible())
    owner = modal;
  if (!owner->isVisible() || owner->isMinimized() || owner == closing) return nullptr;
  return owner;
}

class FocusBack : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!o->isWidgetType() || (e->type() != QEvent::Hide && e->type() != QEvent::WindowDeactivate))
      return false;
    auto* w = static_cast<QWidget*>(o);
    if (!w->isWindow() || !TakesFocusBack(w)) return false;
    // The toolkit takes the focus from a window as it hides it, before the
    // window hears of its hiding (or after, on some platforms).
    if (e->type() == QEvent::WindowDeactivate) {
      if (w->isHidden()) leaving_ = w;
      return false;
    }
    const bool hadFocus = leaving_ == w || QApplication::activeWindow() == w;
    leaving_ = nullptr;
    if (hadFocus)
      if (QWidget* next = NextHolder(w)) next->activateWindow();
    return false;
  }

 private:
  // The window that lost the focus because it is being hidden.
  QPointer<QWidget> leaving_;
};

}  // namespace

void UseFocusBackToOwner() { InstallApplicationFilter<FocusBack>(); }

}  // namespace ui
