// The agent's X11 tests start their own Xvfb on a free display and run on
// Qt's xcb platform there; without Xvfb they skip.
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
  g_noXServer = xvfb <= 0;
  ::setenv("QT_QPA_PLATFORM", g_noXServer ? "offscreen" : "xcb", 1);
  if (!g_noXServer) ::setenv("DISPLAY", display.c_str(), 1);
  int rc = 0;
  {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvin");
    QApplication::setApplicationVersion("1.0.27");
    QApplication::setQuitOnLastWindowClosed(false);
    Adds::InstallShared();
    rc = RUN_ALL_TESTS();
  }
  testing_support::StopXvfb(xvfb);
  return rc;
}
