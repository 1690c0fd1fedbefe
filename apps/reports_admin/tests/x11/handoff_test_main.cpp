// The hand-off tests start their own Xvfb on a free display and run on Qt's
// xcb platform there; without Xvfb they skip.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "ui_helpers/adds.h"
#include "ui_helpers/testing/xvfb_server.h"

bool g_noXServer = false;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  bool listing = false;
  for (int i = 0; i < argc; ++i)
    if (std::string(argv[i]) == "--gtest_list_tests") listing = true;
  std::string display;
  const pid_t xvfb = listing ? -1 : testing_support::StartXvfb(display);
  if (xvfb > 0) {
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  } else {
    g_noXServer = true;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  int rc = 0;
  {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pellamar");
    QApplication::setApplicationVersion("1.0.0");
    Adds::InstallShared();
    rc = RUN_ALL_TESTS();
  }
  testing_support::StopXvfb(xvfb);
  return rc;
}
