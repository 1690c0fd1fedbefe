// Stands in for a company report program in the hand-off tests: titles its
// window with its own file name (without ".exe"), notes its argument,
// whether that list file lies in its folder and what the file-size signal
// did when it was started, and ends when its window closes.  It starts as
// the programs of the suite start.
#include <signal.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <fstream>
#include <string>

#include "core/files/os_path.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/process/program_start.h"

int main(int argc, char** argv) {
  struct sigaction given {};
  ::sigaction(SIGXFSZ, nullptr, &given);
  const char* sizeSignal = given.sa_handler == SIG_DFL   ? "default"
                           : given.sa_handler == SIG_IGN ? "ignored"
                                                         : "caught";
  if (!ui::PrepareProgramStart(argc, argv)) return 1;
  QApplication app(argc, argv);
  const std::string folder = ospath::ProgramFolder();
  const std::string list = argc > 1 ? argv[1] : "";
  struct stat st {};
  std::ofstream(folder + "/standin_args.txt")
      << list << "\n"
      << (::stat((folder + "/" + list).c_str(), &st) == 0 ? "found" : "missing") << "\n"
      << sizeSignal << "\n";
  QLabel window("report");
  window.setWindowTitle(ui::Q(ospath::ProgramName()));
  window.resize(300, 200);
  window.show();
  return app.exec();
}
