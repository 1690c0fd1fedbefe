// Mirlento: the spreadsheet report of a summary list, by the user's
// profiles.  The whole command line is the list's file name.
#include <QApplication>
#include <string>

#include "apps/report_generators/mirlento/wn_principal.h"
#include "apps/report_generators/report_names/report_names.h"
#include "suite_data/suite_config.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/qt_translations.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/input_rules/focus_mark.h"
#include "ui_helpers/process/own_folder.h"
#include "ui_helpers/process/program_start.h"

int main(int argc, char** argv) {
  if (!ui::PrepareProgramStart(argc, argv)) return 1;
  QApplication app(argc, argv);
  Adds::InstallShared();
  ui::UseFormFont();
  ui::UseSpanishQtTexts();
  ui::UseFocusMarkAlways();
  // The arguments' bytes, which name the list exactly.
  const std::string commandLine = reportnames::CommandLine(argc, argv);
  // Its list, its reports and the configuration above it are found from
  // its own folder: without it the program does not start.
  const std::string own = ui::OwnSuiteFolderOrRefuse();
  if (own.empty()) return 1;
  ModOstrevo::SetProgramFolder(own);
  wnPrincipal window(own);
  window.Start(commandLine);
  return app.exec();
}
