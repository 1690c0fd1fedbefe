#include "ui_helpers/input_rules/focus_mark.h"

#include <QEvent>
#include <QWidget>

#include "ui_helpers/input_rules/app_event_filter.h"

namespace ui {
namespace {

class FocusMarkAlways : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // The styles draw the mark in a window the keyboard has moved the
    // focus in; the toolkit forgets that move as it shows the window.
    if (e->type() == QEvent::FocusIn && o->isWidgetType())
      static_cast<QWidget*>(o)->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    return false;
  }
};

}  // namespace

void UseFocusMarkAlways() { InstallApplicationFilter<FocusMarkAlways>(); }

}  // namespace ui
