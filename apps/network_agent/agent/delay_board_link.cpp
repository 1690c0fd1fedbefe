/*
 * Fills the main window's DelayBoardLink with callbacks that pass its calls on to the shared
 * wnDemoras. Each holds its own copy of the program folder, so none depends on this function's
 * locals after it returns.
 */
#include "apps/network_agent/agent/delay_board_link.h"

#include <QTimer>

#include "apps/network_agent/agent/wn_principal.h"
#include "apps/network_agent/delay_board/wn_demoras.h"

void LinkDelayBoard(wnPrincipal& window) {
  wnPrincipal::DelayBoardLink& board = window.delayBoard();
  const std::string folder = window.ProgramFolder();
  board.Load = [folder] { wnDemoras::Shared(folder); };
  board.QueryEvery = [folder](const std::string& minutes) {
    wnDemoras::Shared(folder).SetQueryEvery(minutes);
  };
  board.StartTimer = [folder] { wnDemoras::Shared(folder).StartTimer(); };
  board.StopTimer = [folder] { wnDemoras::Shared(folder).TimerScan->stop(); };
  board.ClearLastScan = [folder] { wnDemoras::Shared(folder).LastScan = DateTime(); };
}
