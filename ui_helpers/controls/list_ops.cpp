/*
 * Carries out each list operation on whichever widget the constructor recognised, a QListWidget or
 * a QComboBox. Exactly one of list_ and combo_ is set after construction, so the methods test
 * list_ and otherwise use combo_ without a null check. Reading, changing or removing an item
 * checks its index first, while SetIndex passes its index straight to the widget.
 */
#include "ui_helpers/controls/list_ops.h"

#include <QComboBox>
#include <QListWidget>

#include "core/base/adds_error.h"
#include "ui_helpers/base/ui_text.h"

namespace ui {

ListOps::ListOps(QWidget* w) {
  list_ = qobject_cast<QListWidget*>(w);
  combo_ = qobject_cast<QComboBox*>(w);
  // A null w ends here too, since qobject_cast gives null for null.
  if (!list_ && !combo_) throw AddsError(AddsError::Kind::TypeMismatch, W("El control no es una lista"));
}

int ListOps::Count() const { return list_ ? list_->count() : combo_->count(); }

std::string ListOps::Text(int i) const {
  if (i < 0 || i >= Count())
    throw AddsError(AddsError::Kind::IndexOutOfRange, W("Índice de lista fuera de rango"));
  return S(list_ ? list_->item(i)->text() : combo_->itemText(i));
}

int ListOps::Add(const std::string& text) {
  if (list_) {
    list_->addItem(Q(text));
    return list_->count() - 1;
  }
  combo_->addItem(Q(text));
  return combo_->count() - 1;
}

void ListOps::Remove(int i) {
  if (i < 0 || i >= Count())
    throw AddsError(AddsError::Kind::IndexOutOfRange, W("Índice de lista fuera de rango"));
  // takeItem detaches the item and hands over its ownership, so it must be deleted here.
  if (list_)
    delete list_->takeItem(i);
  else
    combo_->removeItem(i);
}

void ListOps::Clear() {
  if (list_)
    list_->clear();
  else
    combo_->clear();
}

long ListOps::ItemData(int i) const {
  if (i < 0 || i >= Count())
    throw AddsError(AddsError::Kind::IndexOutOfRange, W("Índice de lista fuera de rango"));
  // An item whose datum was never set gives an invalid QVariant, which reads as 0.
  const QVariant v = list_ ? list_->item(i)->data(Qt::UserRole) : combo_->itemData(i, Qt::UserRole);
  return static_cast<long>(v.toLongLong());
}

void ListOps::SetItemData(int i, long data) {
  if (i < 0 || i >= Count())
    throw AddsError(AddsError::Kind::IndexOutOfRange, W("Índice de lista fuera de rango"));
  if (list_)
    list_->item(i)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
  else
    combo_->setItemData(i, QVariant::fromValue<qlonglong>(data), Qt::UserRole);
}

int ListOps::Index() const { return list_ ? list_->currentRow() : combo_->currentIndex(); }

void ListOps::SetIndex(int i) {
  if (list_)
    list_->setCurrentRow(i);
  else
    combo_->setCurrentIndex(i);
}

}  // namespace ui
