#include "ui_helpers/base/enter_on_buttons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace ui {
namespace {

class EnterOnButtons : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* push = qobject_cast<QPushButton*>(o);
    auto* button = push ? static_cast<QAbstractButton*>(push) : qobject_cast<QToolButton*>(o);
    if (!button || !button->hasFocus() || !button->isEnabled()) return false;
    // A dialog's button that Qt presses itself is left to it.
    if (push && (push->autoDefault() || push->isDefault())) return false;
    if (!k->isAutoRepeat()) button->click();
    return true;
  }
};

}  // namespace

void UseEnterOnButtons() {
  // Gone with its application, so that a new one gets its own.
  static QPointer<EnterOnButtons> installed;
  if (installed || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  installed = new EnterOnButtons(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(installed);
}

}  // namespace ui
