// The shortcut tests use a window for the hourglass: one application on
// the offscreen platform.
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
