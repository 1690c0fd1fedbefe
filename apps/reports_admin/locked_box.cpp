/*
 * Locks or unlocks a box according to its widget type: text boxes become read-only and change
 * their ground, combo boxes are disabled, and other widgets are left alone.
 */
#include "apps/reports_admin/locked_box.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

void SetGround(QWidget* box, bool locked) {
  // Taken from the application, because the box's own Base may still carry the colour of an
  // earlier lock.
  const QPalette standard = QApplication::palette(box);
  QPalette p = box->palette();
  p.setColor(QPalette::Base, standard.color(locked ? QPalette::Window : QPalette::Base));
  box->setPalette(p);
}

}  // namespace

void SetBoxLocked(QWidget* box, bool locked) {
  if (auto* e = qobject_cast<QLineEdit*>(box)) {
    e->setReadOnly(locked);
    SetGround(e, locked);
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(box)) {
    t->setReadOnly(locked);
    SetGround(t, locked);
  } else if (auto* c = qobject_cast<QComboBox*>(box)) {
    // A list takes no choice while locked.
    c->setEnabled(!locked);
  }
}
