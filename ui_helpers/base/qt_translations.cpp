/*
 * Loads Qt's Spanish texts into a translator that the application owns and that is found again by
 * its object name, so repeated calls install it once.
 */
#include "ui_helpers/base/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

bool UseSpanishQtTexts() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (app->findChild<QTranslator*>(QStringLiteral("ostrevoQtSpanish"))) return true;
  auto* t = new QTranslator(app);
  t->setObjectName(QStringLiteral("ostrevoQtSpanish"));
  if (!t->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(t)) {
    // Leaves no named child behind, so a later call tries again.
    delete t;
    return false;
  }
  return true;
}

}  // namespace ui
