// The agent's X11 tests start their own Xvfb on a free display and run on
// Qt's xcb platform there; without Xvfb they skip.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui_helpers/adds.h"
#include "ui_helpers/testing/xvfb_server.h"

bool g_noXServer = false;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const pid_t xvfb = testing_support::StartXvfbForTests(argc, argv, g_noXServer);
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
