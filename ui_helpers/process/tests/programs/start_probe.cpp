// Starts as every program of the suite starts and tells on its standard
// output what Qt took then, one "name=value" a line: Qt's plugin folders
// (separated by "|", as a folder's name may hold ":"), the working folder
// it ended in (device:inode), Qt's path variables as the program then has
// them, its command line as Qt left it (the words separated by "|"), which
// of the logging rules of the user's files Qt read, and what the
// file-size signal does.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <cstdio>
#include <fstream>
#include <string>

#include "ui_helpers/process/program_start.h"

namespace {

std::string SizeSignal() {
  struct sigaction now {};
  ::sigaction(SIGXFSZ, nullptr, &now);
  if (now.sa_handler == SIG_IGN) return "ignored";
  if (now.sa_handler == SIG_DFL) return "default";
  return "caught";
}

}  // namespace

int main(int argc, char** argv) {
  if (!ui::PrepareProgramStart(argc, argv)) return 3;
  QApplication app(argc, argv);
  QApplication::style();  // as a program's first window takes it
  struct stat here {};
  ::stat("/proc/self/cwd", &here);  // also where it may not search
  std::printf("libraryPaths=%s\n",
              QCoreApplication::libraryPaths().join(QLatin1Char('|')).toUtf8().constData());
  std::printf("workingFolder=%llu:%llu\n", static_cast<unsigned long long>(here.st_dev),
              static_cast<unsigned long long>(here.st_ino));
  for (const char* name : {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_LOGGING_CONF", "XAUTHORITY",
                           "XDG_CONFIG_DIRS"}) {
    const char* value = ::getenv(name);
    std::printf("%s=%s\n", name, value ? value : "<unset>");
  }
  std::printf("arguments=%s\n",
              QCoreApplication::arguments().mid(1).join(QLatin1Char('|')).toUtf8().constData());
  // The file QT_LOGGING_CONF names turns the first category's debugging
  // off, the QtProject/qtlogging.ini of the XDG configuration folders the
  // second's.
  const auto read = [](const char* category) {
    return QLoggingCategory(category).isDebugEnabled() ? "" : "read";
  };
  std::printf("loggingRules=%s,%s\n", read("ostrevo.conf"), read("ostrevo.xdg"));
  std::printf("sizeSignal=%s\n", SizeSignal().c_str());
  return 0;
}
