/*
 * Sees key presses ahead of their receiver and turns a plain Enter on a focused, enabled button
 * into click(); events it returns false for go on unchanged.
 */
#include "ui_helpers/input_rules/enter_on_buttons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include "ui_helpers/input_rules/app_event_filter.h"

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
    // The keypad's Enter carries KeypadModifier, so that bit is masked out first; Shift+Enter
    // still passes through.
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* push = qobject_cast<QPushButton*>(o);
    auto* button = push ? static_cast<QAbstractButton*>(push) : qobject_cast<QToolButton*>(o);
    if (!button || !button->hasFocus() || !button->isEnabled()) return false;
    // A dialog's button that Qt presses itself is left to it.
    if (push && (push->autoDefault() || push->isDefault())) return false;
    // Repeats of a held key skip the click but are still consumed, so none reaches the button or
    // its parents.
    if (!k->isAutoRepeat()) button->click();
    return true;
  }
};

}  // namespace

void UseEnterOnButtons() { InstallApplicationFilter<EnterOnButtons>(); }

}  // namespace ui
