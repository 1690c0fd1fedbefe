#pragma once
// One application-wide event filter of a kind, installed on the running
// application once, however often it is asked for.
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

namespace ui {

// Installs a Filter (a QObject made with the application as its parent)
// unless one is installed already; nothing without a QApplication.  The
// filter is gone with its application, so that a new one gets its own.
template <class Filter>
void InstallApplicationFilter() {
  static QPointer<Filter> installed;
  if (installed || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  installed = new Filter(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(installed);
}

}  // namespace ui
