// Mirlento: the spreadsheet report of a summary list, by the user's
// profiles.  The whole command line is the list's file name.
#include <QApplication>
#include <string>

#include "apps/report_generators/mirlento/wn_principal.h"
#include "suite_data/suite_config.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/qt_translations.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/input_rules/focus_mark.h"
#include "ui_helpers/process/own_folder.h"
#include "ui_helpers/process/program_start.h"

int main(int argc, char** argv) {
  if (!ui::PrepareProgramStart()) return 1;
  QApplication app(argc, argv);
  Adds::InstallShared();
  ui::UseFormFont();
  ui::UseSpanishQtTexts();
  ui::UseFocusMarkAlways();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + ui::S(QString::fromLocal8Bit(argv[i]));
  // Its list, its reports and the configuration above it are found from
  // its own folder: without it the program does not start.
  const std::string own = ui::OwnSuiteFolderOrRefuse();
  if (own.empty()) return 1;
  ModOstrevo::SetProgramFolder(own);
  wnPrincipal window(own);
  window.Start(commandLine);
  return app.exec();
}
