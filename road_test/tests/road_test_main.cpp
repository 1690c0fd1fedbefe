// The road tests start their own Xvfb on a free display and run Pellamar's
// windows on Qt's xcb platform there; the programs they start inherit the
// display.  Without Xvfb the tests skip.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <QApplication>
#include <QSettings>
#include <filesystem>
#include <string>

#include "ui_helpers/adds.h"
#include "ui_helpers/testing/xvfb_server.h"

bool g_noXServer = false;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  bool listing = false;
  for (int i = 0; i < argc; ++i)
    if (strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
  pid_t server = -1;
  if (!listing) {
    std::string display;
    server = testing_support::StartXvfb(display, "1920x1080x24");
    if (server > 0) {
      setenv("DISPLAY", display.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
  }
  if (server <= 0) {
    g_noXServer = true;
    unsetenv("DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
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
