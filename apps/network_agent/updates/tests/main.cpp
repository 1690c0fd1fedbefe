// The update client and the actions run with one application on the
// offscreen platform: the download control's events come through its loop.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui_helpers/adds.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorvin");
  Adds::InstallShared();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
