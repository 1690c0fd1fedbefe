#include "ui_helpers/input_rules/alt_keys_type_nothing.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "ui_helpers/input_rules/app_event_filter.h"

namespace ui {
namespace {

// A key pressed with Alt, neither with Ctrl (AltGr as some platforms give
// it) nor with the level shift of AltGr, that would type a sign.
bool TypesUnderAlt(const QKeyEvent* k) {
  const Qt::KeyboardModifiers mods = k->modifiers();
  if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::GroupSwitchModifier))) return false;
  const QString text = k->text();
  return !text.isEmpty() && text.at(0).isPrint();
}

// A menu takes Alt with an item's letter as that item's key.
bool InMenu(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w)) return true;
  return false;
}

class AltKeysTypeNothing : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // A key press reaches a widget only when no shortcut of its window
    // took the key (the shortcut map is asked first).
    if (e->type() != QEvent::KeyPress || !o->isWidgetType()) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (!TypesUnderAlt(k) || InMenu(static_cast<QWidget*>(o))) return false;
    // Taken here, so neither the box nor the widgets that hold it see it.
    k->accept();
    return true;
  }
};

}  // namespace

void UseAltKeysTypeNothing() { InstallApplicationFilter<AltKeysTypeNothing>(); }

}  // namespace ui
