// The X11 tests start their own Xvfb on a free display, run on Qt's xcb
// platform there, and stop the server at the end.  Without Xvfb the tests
// skip (x11_support.h: XServerMissing()).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <QApplication>
#include <QSettings>
#include <filesystem>
#include <string>

#include "ui_helpers/testing/xvfb_server.h"
#include "x11_support.h"

bool XServerMissing() { return getenv("OSTREVO_TEST_NO_X") != nullptr; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  bool listing = false;
  for (int i = 0; i < argc; ++i)
    if (strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
  pid_t xvfb = -1;
  if (!listing) {
    std::string display;
    xvfb = testing_support::StartXvfb(display);
    if (xvfb > 0) {
      setenv("DISPLAY", display.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
      setenv("OSTREVO_TEST_NO_X", "1", 1);
    }
  }
  if (xvfb <= 0) {
    unsetenv("DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  char tmpl[] = "/tmp/ostrevo-ui-settings-XXXXXX";
  const std::string settingsDir = mkdtemp(tmpl);
  setenv("XDG_CONFIG_HOME", settingsDir.c_str(), 1);
  int rc;
  {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("PruebaUiX11");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(settingsDir));
    rc = RUN_ALL_TESTS();
  }
  testing_support::StopXvfb(xvfb);
  std::error_code ec;
  std::filesystem::remove_all(settingsDir, ec);
  return rc;
}
