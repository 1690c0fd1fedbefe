// The one main of the window tests, set up by ostrevo_add_tests(... GUI):
// a real QApplication named as the program under test, on the offscreen
// platform unless the environment names another, or on an Xvfb of its own
// (XVFB, or the screen that --xvfb-screen= names; without Xvfb the tests
// skip).  The per-user settings store goes to
// the scratch XDG_CONFIG_HOME that scratch_home.cpp made below the scratch
// HOME, so no test touches the user's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QSettings>
#include <QString>
#include <string>

#include "core/ini/adds_ini.h"
#include "test_support/gui/hang_report.h"
#include "test_support/gui/x_server.h"
#include "test_support/gui/xvfb_server.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/process/program_start.h"

bool g_noXServer = false;

bool XServerMissing() { return g_noXServer; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  testing_support::HangReport::Install();
#ifdef OSTREVO_TEST_XVFB_SCREEN
  // A program built for several screens is told which one to start.
  std::string screen = OSTREVO_TEST_XVFB_SCREEN;
  const std::string screenFlag = "--xvfb-screen=";
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind(screenFlag, 0) == 0)
      screen = std::string(argv[i]).substr(screenFlag.size());
  const pid_t xvfb = testing_support::StartXvfbForTests(argc, argv, g_noXServer, screen);
  if (g_noXServer) ::unsetenv("DISPLAY");
#else
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
#ifdef OSTREVO_TEST_PROGRAM_KIND
  AddsIni::SetProgramKind(AddsIni::ProgramKind::OSTREVO_TEST_PROGRAM_KIND);
#endif
#ifdef OSTREVO_TEST_EXECUTABLE_NAME
  AddsIni::SetExecutableName(OSTREVO_TEST_EXECUTABLE_NAME);
#endif
  // The windows under test start as the programs do.
  if (!ui::PrepareProgramStart(argc, argv)) return 1;
  int rc = 0;
  {
    QApplication app(argc, argv);
    if (*OSTREVO_TEST_APP_NAME)
      QCoreApplication::setApplicationName(QString::fromUtf8(OSTREVO_TEST_APP_NAME));
    if (*OSTREVO_TEST_APP_VERSION)
      QCoreApplication::setApplicationVersion(QString::fromUtf8(OSTREVO_TEST_APP_VERSION));
    if (const char* config = getenv("XDG_CONFIG_HOME"))
      QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(config));
#ifdef OSTREVO_TEST_KEEP_RUNNING
    QApplication::setQuitOnLastWindowClosed(false);
#endif
#ifdef OSTREVO_TEST_FORM_FONT
    ui::UseFormFont();  // the windows in the programs' own font and frames
#endif
#ifndef OSTREVO_TEST_NO_SHARED
    Adds::InstallShared();
#endif
    rc = RUN_ALL_TESTS();
  }
#ifdef OSTREVO_TEST_XVFB_SCREEN
  testing_support::StopXvfb(xvfb);
#endif
  return rc;
}
