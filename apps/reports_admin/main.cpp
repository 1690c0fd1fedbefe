// Pellamar: the administration and reports program.
#include <QApplication>

#include "apps/reports_admin/wn_principal_list.h"
#include "suite_data/suite_config.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/qt_translations.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/process/own_folder.h"
#include "ui_helpers/process/program_start.h"

int main(int argc, char** argv) {
  if (!ui::PrepareProgramStart(argc, argv)) return 1;
  QApplication app(argc, argv);
  QApplication::setApplicationName("Pellamar");
  QApplication::setApplicationVersion("1.0.0");
  Adds::InstallShared();
  ui::UseFormFont();
  ui::UseSpanishQtTexts();
  // Its folder holds the configuration and the users: without it the
  // program does not start.
  const std::string own = ui::OwnSuiteFolderOrRefuse();
  if (own.empty()) return 1;
  ModOstrevo::SetProgramFolder(own);
  wnPrincipalList window;
  if (!window.Start()) return 0;
  return app.exec();
}
