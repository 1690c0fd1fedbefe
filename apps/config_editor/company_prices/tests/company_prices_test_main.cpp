// The frame's tests run on the offscreen platform with one application, as
// the configuration editor sets itself up.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/adds_ini.h"
#include "ui_helpers/adds.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tessardo");
  AddsIni::SetProgramKind(AddsIni::ProgramKind::Tessardo);
  Adds::InstallShared();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
