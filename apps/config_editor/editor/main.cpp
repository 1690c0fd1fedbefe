// Tessardo: the suite's configuration editor.
#include <QApplication>
#include <QStringList>
#include <cstdlib>

#include "apps/config_editor/editor/wn_configurador.h"
#include "core/ini/adds_ini.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/qt_translations.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/process/program_start.h"

int main(int argc, char** argv) {
  // The rewrite shows no window, so it also runs where there is no display.
  if (argc > 1 && !std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
      !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // INI files through the profile services with the value cache.
  AddsIni::SetProgramKind(AddsIni::ProgramKind::Tessardo);
  if (!ui::PrepareProgramStart(argc, argv)) return 1;
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tessardo");
  QApplication::setApplicationVersion("1.0.0");
  Adds::InstallShared();
  ui::UseFormFont();
  ui::UseSpanishQtTexts();
  wnConfigurador window;
  // Any argument: the configuration is written back and the program ends,
  // with a non-zero status when a file was not written.
  if (!window.Start(ui::S(QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')))))
    return window.ExitCode();
  return app.exec();
}
