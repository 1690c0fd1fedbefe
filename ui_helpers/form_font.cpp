// The application font that the forms' twips layouts were drawn for.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include "ui_helpers/ui_forms.h"

namespace ui {

void UseFormFont() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QFont f = QApplication::font();
  QStringList families;
  for (const char* name : {"Liberation Sans", "Arial"})
    if (QFontDatabase::hasFamily(QString::fromLatin1(name))) families << QString::fromLatin1(name);
  if (!families.isEmpty()) f.setFamilies(families);
  f.setPointSizeF(8.0);
  QApplication::setFont(f);
}

}  // namespace ui
