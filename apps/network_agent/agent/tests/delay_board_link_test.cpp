// The main window driving the program's real delay board: loaded on a
// server PC by the start-up with its interval, its timer stopped and
// started by the actions, popped up from the tray menu, saved at shut-down.
#include "apps/network_agent/agent/delay_board_link.h"

#include <QTimer>

#include "apps/network_agent/agent/tests/agent_test_support.h"
#include "apps/network_agent/delay_board/wn_demoras.h"
#include "core/datetime/adds_datetime.h"
#include "test_support/clocks.h"

namespace {

class DelayBoardLinkTest : public AgentWindowTest {
 protected:
  void TearDown() override {
    wnDemoras::ResetShared();
    AgentWindowTest::TearDown();
  }
  wnPrincipal& StartedWindow(const std::string& role) {
    WriteRole(role, "[Actualizacion]\r\nUltima vez=" + AddsDateTime::Var_DateToString(DateTime::Now()) +
                        "\r\n[Ostrevo]\r\nConsulta demora general cada (minutos)=35\r\n");
    wnPrincipal& w = NewWindow();
    LinkDelayBoard(w);
    w.Form_Load();
    return w;
  }
};

TEST_F(DelayBoardLinkTest, ServerPcLoadsTheBoardAndDrivesIt) {
  wnPrincipal& w = StartedWindow("servidor");
  wnDemoras* board = wnDemoras::SharedIfLoaded();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->ProgramFolder(), w.ProgramFolder());
  EXPECT_EQ(board->QueryEvery, 35);
  EXPECT_TRUE(board->TimerScan->isActive());
  EXPECT_FALSE(board->isVisible());

  board->LastScan = DateTime::Now();
  w.mnuEmergente_Click(2);  // "Modificar Demoras promedio"
  EXPECT_TRUE(board->LastScan.IsZero());

  w.StopTimers();
  EXPECT_FALSE(board->TimerScan->isActive());
  w.StartTimers();
  EXPECT_TRUE(board->TimerScan->isActive());

  FastClock fast;
  w.mnuEmergente_Click(10);                       // "Cerrar el programa"
  EXPECT_EQ(wnDemoras::SharedIfLoaded(), board);  // its close is refused
  EXPECT_EQ(ReadBytes(Path("OstrevoDemoras.txt")), "Mecanica\t00:00\t\r\nGrua\t00:00\t\r\n");
}

TEST_F(DelayBoardLinkTest, ClientPcHasNoBoardUntilTheTrayMenuAsks) {
  wnPrincipal& w = StartedWindow("cliente");
  EXPECT_EQ(wnDemoras::SharedIfLoaded(), nullptr);
  // The tray entry loads it, hidden and with its timer off.
  w.mnuEmergente_Click(2);
  wnDemoras* board = wnDemoras::SharedIfLoaded();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->LastScan.IsZero());
  EXPECT_FALSE(board->TimerScan->isActive());
  EXPECT_FALSE(board->isVisible());

  // The end of an action: the monitor runs again, the board's timer stays
  // off on a client PC.
  w.StopTimers();
  EXPECT_FALSE(w.TimerScan->isActive());
  w.StartTimers();
  EXPECT_TRUE(w.TimerScan->isActive());
  EXPECT_FALSE(board->TimerScan->isActive());
}

}  // namespace
