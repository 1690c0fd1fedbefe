// Quorvin: the network agent of the control room's PCs.
#include <QApplication>
#include <QTimer>

#include "apps/network_agent/agent/wn_principal.h"
#include "apps/network_agent/delay_board/wn_demoras.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/ui_text.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorvin");
  QApplication::setApplicationVersion("1.0.27");
  // The agent lives in the tray: a hidden window does not end it.
  QApplication::setQuitOnLastWindowClosed(false);
  Adds::InstallShared();

  wnPrincipal window;
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += ui::S(QString::fromLocal8Bit(argv[i]));
  }
  window.CommandLine = commandLine;
  // The delay board, loaded on its first use.
  wnPrincipal::DelayBoardLink& board = window.delayBoard();
  const std::string folder = window.ProgramFolder();
  board.Load = [folder] { wnDemoras::Shared(folder); };
  board.QueryEvery = [folder](const std::string& minutes) {
    wnDemoras::Shared(folder).SetQueryEvery(minutes);
  };
  board.StartTimer = [folder] { wnDemoras::Shared(folder).StartTimer(); };
  board.StopTimer = [folder] { wnDemoras::Shared(folder).TimerScan->stop(); };
  board.ClearLastScan = [folder] { wnDemoras::Shared(folder).LastScan = DateTime(); };
  if (!window.Form_Load()) return 0;
  return app.exec();
}
