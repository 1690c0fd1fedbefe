// The editor's window tests run on the offscreen platform with one
// application, the INI access of the editor, and the per-user settings
// store in a scratch folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QSettings>
#include <filesystem>

#include "core/adds_ini.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/ui_forms.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char tmpl[] = "/tmp/tessardo-settings-XXXXXX";
  const std::string settingsDir = mkdtemp(tmpl);
  setenv("XDG_CONFIG_HOME", settingsDir.c_str(), 1);
  AddsIni::SetProgramKind(AddsIni::ProgramKind::Tessardo);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tessardo");
  QApplication::setApplicationVersion("1.0.0");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(settingsDir));
  Adds::InstallShared();
  ui::UseFormFont();  // the windows in the programs' own font and frames
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(settingsDir, ec);
  return rc;
}
