// The window tests run on a real QApplication, on the offscreen platform
// unless the environment names another.  The per-user settings store goes
// to a scratch folder so that no test touches the user's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QSettings>
#include <filesystem>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char tmpl[] = "/tmp/ostrevo-ui-settings-XXXXXX";
  const std::string settingsDir = mkdtemp(tmpl);
  setenv("XDG_CONFIG_HOME", settingsDir.c_str(), 1);
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("PruebaUi");
  QCoreApplication::setApplicationVersion("1.0.12");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(settingsDir));
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(settingsDir, ec);
  return rc;
}
