// wnConfigurador: the placeholders of the message templates, dragged from
// Mensajes_Campos into either template box.
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "apps/config_editor/editor/wn_configurador.h"
#include "core/base/win1252.h"
#include "suite_data/service_fields.h"
#include "ui_helpers/base/ui_text.h"

void wnConfigurador::Mensajes_LoadCampos() {
  Mensajes_Campos->clear();
  for (const ModOstrevo::ServiceField* f :
       ModOstrevo::FieldsInOrder(&ModOstrevo::ServiceField::placeholderPos))
    Mensajes_Campos->addItem(ui::Q("\xAB" + std::string(f->name) + "\xBB"));
}

void wnConfigurador::Mensajes_DragDrop(int index, QWidget* source) {
  auto* list = qobject_cast<QListWidget*>(source);
  if (index < 0 || index > 1 || !list) return;
  const int row = list->currentRow();
  if (row <= -1 || row >= list->count()) return;
  // At the box's own caret (or over its selection), not where the pointer is.
  QTextCursor cursor = Mensajes[index]->textCursor();
  cursor.insertText(list->item(row)->text());
  Mensajes[index]->setTextCursor(cursor);
}

bool wnConfigurador::eventFilter(QObject* o, QEvent* e) {
  // The drag of a placeholder is under the program's control: the first
  // move with a button held starts it (the list's selection stays where
  // the button went down), the release drops it on the control under the
  // pointer.
  if (!Mensajes_Campos || o != Mensajes_Campos->viewport()) return QWidget::eventFilter(o, e);
  if (e->type() == QEvent::MouseMove) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (m->buttons() == Qt::NoButton) return false;
    if (!dragging_) {
      dragging_ = true;
      QApplication::setOverrideCursor(Qt::DragCopyCursor);
    }
    return true;
  }
  if (e->type() == QEvent::MouseButtonRelease && dragging_) {
    dragging_ = false;
    QApplication::restoreOverrideCursor();
    QWidget* target = QApplication::widgetAt(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
    for (int i = 0; i < 2; ++i)
      if (target && (target == Mensajes[i] || Mensajes[i]->isAncestorOf(target)))
        Mensajes_DragDrop(i, Mensajes_Campos);
    return true;
  }
  return QWidget::eventFilter(o, e);
}
