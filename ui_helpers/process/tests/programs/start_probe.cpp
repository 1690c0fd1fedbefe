// Starts as every program of the suite starts and tells on its standard
// output what Qt took then, one "name=value" a line: Qt's plugin folders,
// the working folder it ended in (device:inode), Qt's path variables as
// the program then has them, and what the file-size signal does.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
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
  if (!ui::PrepareProgramStart()) return 3;
  QApplication app(argc, argv);
  QApplication::style();  // as a program's first window takes it
  struct stat here {};
  ::stat("/proc/self/cwd", &here);  // also where it may not search
  std::printf("libraryPaths=%s\n",
              QCoreApplication::libraryPaths().join(QLatin1Char(':')).toUtf8().constData());
  std::printf("workingFolder=%llu:%llu\n", static_cast<unsigned long long>(here.st_dev),
              static_cast<unsigned long long>(here.st_ino));
  for (const char* name :
       {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_LOGGING_CONF", "XAUTHORITY"}) {
    const char* value = ::getenv(name);
    std::printf("%s=%s\n", name, value ? value : "<unset>");
  }
  std::printf("sizeSignal=%s\n", SizeSignal().c_str());
  return 0;
}
