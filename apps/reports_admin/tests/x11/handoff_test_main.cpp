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
  const pid_t xvfb = testing_support::StartXvfbForTests(argc, argv, g_noXServer, "1920x1200x24");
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
