// ToCalvaro: the firm's spreadsheet of a summary list.
#include <QApplication>
#include <utility>

#include "apps/report_generators/to_calvaro/calvaro_window.h"
#include "core/ini/adds_ini.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/qt_translations.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/input_rules/focus_mark.h"
#include "ui_helpers/process/program_start.h"

int main(int argc, char** argv) {
  // The older INI engine; no development marker.
  AddsIni::SetProgramKind(AddsIni::ProgramKind::ToCalvaro);
  if (!ui::PrepareProgramStart(argc, argv)) return 1;
  QApplication app(argc, argv);
  Adds::InstallShared();
  ui::UseFormFont();
  ui::UseSpanishQtTexts();
  ui::UseFocusMarkAlways();
  CompanyReportWindow::Program program = CompanyReportWindow::ThisProgram(argc, argv);
  if (program.folder.empty()) return 1;  // told: its own folder is unknown
  calvaro::wnPrincipal window(std::move(program));
  QCoreApplication::setApplicationName(ui::Q(window.program().name));
  if (!window.Load()) return 0;
  return app.exec();
}
