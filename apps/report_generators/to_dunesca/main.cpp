// ToDunesca: the insurer's fixed-width report of a summary list.
#include <QApplication>
#include <utility>

#include "apps/report_generators/to_dunesca/dunesca_window.h"
#include "core/ini/adds_ini.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/qt_translations.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/input_rules/focus_mark.h"
#include "ui_helpers/process/program_start.h"

int main(int argc, char** argv) {
  // Named settings in the per-user store; no development marker.
  AddsIni::SetProgramKind(AddsIni::ProgramKind::ToDunesca);
  if (!ui::PrepareProgramStart(argc, argv)) return 1;
  QApplication app(argc, argv);
  Adds::InstallShared();
  ui::UseFormFont();
  ui::UseSpanishQtTexts();
  ui::UseFocusMarkAlways();
  CompanyReportWindow::Program program = CompanyReportWindow::ThisProgram(argc, argv);
  if (program.folder.empty()) return 1;  // told: its own folder is unknown
  dunesca::wnPrincipal window(std::move(program));
  QCoreApplication::setApplicationName(ui::Q(window.program().name));
  if (!window.Load()) return 0;
  return app.exec();
}
