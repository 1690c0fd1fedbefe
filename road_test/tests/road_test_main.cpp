// The road tests start their own Xvfb on a free display and run Pellamar's
// windows on Qt's xcb platform there; the programs they start inherit the
// display.  Without Xvfb the tests skip.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QSettings>
#include <filesystem>
#include <string>

#include "ui_helpers/adds.h"
#include "ui_helpers/testing/xvfb_server.h"

bool g_noXServer = false;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Room for Pellamar's main window and the company window over it.
  const pid_t server = testing_support::StartXvfbForTests(argc, argv, g_noXServer, "1920x1080x24");
  // Window positions and the per-user settings of every program started
  // here stay in a scratch folder.
  char tmpl[] = "/tmp/ostrevo-road-settings-XXXXXX";
  const std::string settingsDir = mkdtemp(tmpl);
  setenv("XDG_CONFIG_HOME", settingsDir.c_str(), 1);
  int rc = 0;
  {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pellamar");
    QApplication::setApplicationVersion("1.0.0");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(settingsDir));
    Adds::InstallShared();
    rc = RUN_ALL_TESTS();
  }
  testing_support::StopXvfb(server);
  std::error_code ec;
  std::filesystem::remove_all(settingsDir, ec);
  return rc;
}
