// Quorvin: the network agent of the control room's PCs.
#include <QApplication>

#include "apps/network_agent/agent/delay_board_link.h"
#include "apps/network_agent/agent/updates_link.h"
#include "apps/network_agent/agent/wn_principal.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/qt_translations.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/process/own_folder.h"
#include "ui_helpers/process/program_start.h"

int main(int argc, char** argv) {
  if (!ui::PrepareProgramStart(argc, argv)) return 1;
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorvin");
  QApplication::setApplicationVersion("1.0.27");
  // The agent lives in the tray: a hidden window does not end it.
  QApplication::setQuitOnLastWindowClosed(false);
  Adds::InstallShared();
  ui::UseFormFont();
  ui::UseSpanishQtTexts();

  // The suite folder is its own: without it the agent does not start.
  const std::string own = ui::OwnSuiteFolderOrRefuse();
  if (own.empty()) return 1;
  wnPrincipal window(own);
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += ui::S(QString::fromLocal8Bit(argv[i]));
  }
  window.CommandLine = commandLine;
  LinkDelayBoard(window);
  // The update server's client and the installation actions.
  LinkUpdates(window);
  if (!window.Form_Load()) return 0;
  return app.exec();
}
