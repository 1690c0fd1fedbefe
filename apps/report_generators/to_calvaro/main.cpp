// ToCalvaro: the firm's spreadsheet of a summary list.
#include <QApplication>
#include <QFileInfo>

#include "apps/report_generators/to_calvaro/calvaro_window.h"
#include "core/adds_ini.h"
#include "core/os_path.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/ui_text.h"

int main(int argc, char** argv) {
  // The older INI engine; no development marker.
  AddsIni::SetProgramKind(AddsIni::ProgramKind::ToCalvaro);
  QApplication app(argc, argv);
  Adds::InstallShared();
  const QFileInfo exe(QCoreApplication::applicationFilePath());
  CompanyReportWindow::Program program;
  program.name = ui::S(exe.completeBaseName());
  program.folder = ospath::FromNative(exe.absolutePath().toStdString());
  program.commandLine = ui::S(QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')));
  QCoreApplication::setApplicationName(ui::Q(program.name));
  calvaro::wnPrincipal window(program);
  if (!window.Load()) return 0;
  return app.exec();
}
