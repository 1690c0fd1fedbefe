// Pellamar: the administration and reports program.
#include <QApplication>

#include "apps/reports_admin/wn_principal_list.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/qt_translations.h"
#include "ui_helpers/forms/form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Pellamar");
  QApplication::setApplicationVersion("1.0.0");
  Adds::InstallShared();
  ui::UseFormFont();
  ui::UseSpanishQtTexts();
  wnPrincipalList window;
  if (!window.Start()) return 0;
  return app.exec();
}
