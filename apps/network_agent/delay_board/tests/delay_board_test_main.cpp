// The delay board's window tests run on the offscreen platform with one
// application, as the agent names itself.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/adds_ini.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/ui_forms.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorvin");
  AddsIni::SetExecutableName("Quorvin");
  Adds::InstallShared();
  ui::UseFormFont();  // the windows in the programs' own font and frames
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
