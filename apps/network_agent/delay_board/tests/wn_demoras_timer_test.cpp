// The board's tick: popping up pinned when the delays are due, unpinning
// once answered, the sound, and bringing a dragged window home.
#include <QScreen>
#include <QTimer>

#include "apps/network_agent/delay_board/pin_head.h"
#include "apps/network_agent/delay_board/tests/delay_board_test_support.h"
#include "test_support/scratch_log.h"

namespace {

class DelayTimerTest : public DelayBoardTest {
 protected:
  void SetUp() override {
    DelayBoardTest::SetUp();
    WriteSound();
    Board().QueryEvery = 20;
  }
  size_t Sounds() const { return player_.played.size(); }
};

TEST_F(DelayTimerTest, FirstTickPopsUpPinnedWithTheSound) {
  wnDemoras& b = Board();
  b.TimerScan_Timer();
  EXPECT_TRUE(b.isVisible());
  EXPECT_TRUE(b.TopMost->Pinned());
  EXPECT_TRUE(b.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  ASSERT_EQ(Sounds(), 1u);
  EXPECT_EQ(player_.played[0], Path("resources/cargardemoras.wav"));
  EXPECT_TRUE(player_.asyncs[0]);
  // Still due and pinned: nothing more, no second sound.
  b.TimerScan_Timer();
  EXPECT_TRUE(b.isVisible());
  EXPECT_EQ(Sounds(), 1u);
}

TEST_F(DelayTimerTest, AnsweredBoardIsUnpinnedAtTheNextTickAndPopsUpAgainWhenDue) {
  wnDemoras& b = Board();
  b.TimerScan_Timer();
  ASSERT_TRUE(b.isVisible());
  b.cmdEnviar->click();  // saved at 10:00:30
  EXPECT_FALSE(b.isVisible());
  EXPECT_TRUE(b.TopMost->Pinned());
  SetNow(0, 40);
  b.TimerScan_Timer();
  EXPECT_FALSE(b.TopMost->Pinned());
  EXPECT_FALSE(b.isVisible());

  SetNow(20, 59);  // 20 minute boundaries: not more than 20
  b.TimerScan_Timer();
  EXPECT_FALSE(b.isVisible());
  SetNow(21, 0);
  b.TimerScan_Timer();
  EXPECT_TRUE(b.isVisible());
  EXPECT_TRUE(b.TopMost->Pinned());
  EXPECT_EQ(Sounds(), 2u);
}

TEST_F(DelayTimerTest, ZeroLastScanMakesItDueAtTheNextTick) {
  wnDemoras& b = Board();
  b.SaveDelays();
  b.TimerScan_Timer();
  EXPECT_FALSE(b.isVisible());
  b.LastScan = DateTime();
  b.TimerScan_Timer();
  EXPECT_TRUE(b.isVisible());
}

TEST_F(DelayTimerTest, PinSetByTheOperatorLastsUntilTheNextTick) {
  wnDemoras& b = Board();
  b.SaveDelays();
  b.show();
  b.TopMost->click();
  EXPECT_TRUE(b.TopMost->Pinned());
  EXPECT_TRUE(b.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(b.isVisible());
  b.TimerScan_Timer();
  EXPECT_FALSE(b.TopMost->Pinned());
  EXPECT_TRUE(b.isVisible());  // it only hides through "A&ctualizar"
}

TEST_F(DelayTimerTest, PinKeepsThePlaceAndTheVisibilityOfTheWindow) {
  wnDemoras& b = Board();
  b.move(40, 50);
  b.TopMost->SetPinned(true);
  EXPECT_TRUE(b.TopMost->Pinned());
  EXPECT_FALSE(b.isVisible());
  EXPECT_EQ(b.pos(), QPoint(40, 50));
  // A hidden window is kept on top from its next showing.
  b.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(b.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(b.isVisible());
  EXPECT_EQ(b.pos(), QPoint(40, 50));
  b.TopMost->SetPinned(false);
  EXPECT_FALSE(b.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(b.isVisible());
  EXPECT_EQ(b.pos(), QPoint(40, 50));
  // Unpinned while hidden, it is no longer on top once shown.
  b.TopMost->SetPinned(true);
  b.hide();
  b.TopMost->SetPinned(false);
  b.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(b.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(b.pos(), QPoint(40, 50));
}

TEST_F(DelayTimerTest, WithoutTheSoundFileItStaysSilent) {
  std::filesystem::remove_all(Path("resources"));
  Board().TimerScan_Timer();
  EXPECT_TRUE(Board().isVisible());
  EXPECT_EQ(Sounds(), 0u);
}

TEST_F(DelayTimerTest, DraggedInOneDirectionOnlyStaysWhereItIs) {
  wnDemoras& b = Board();
  b.SaveDelays();  // not due: only the position check acts
  const QPoint home = b.pos();
  b.move(home.x() + 100, home.y());
  b.TimerScan_Timer();
  EXPECT_EQ(b.pos(), QPoint(home.x() + 100, home.y()));
  b.move(home.x(), home.y() + 80);
  b.TimerScan_Timer();
  EXPECT_EQ(b.pos(), QPoint(home.x(), home.y() + 80));
  EXPECT_EQ(Sounds(), 0u);
}

TEST_F(DelayTimerTest, DraggedAwayComesHomeAtOnceThenEverySeventhTickAway) {
  wnDemoras& b = Board();
  b.SaveDelays();
  const QPoint home = b.pos();
  const QPoint away(home.x() + 60, home.y() + 40);
  b.move(away);
  b.TimerScan_Timer();
  EXPECT_EQ(b.pos(), home);
  EXPECT_EQ(Sounds(), 1u);

  // Ticks at home do not count down.
  for (int i = 0; i < 10; ++i) b.TimerScan_Timer();
  b.move(away);
  for (int i = 0; i < 6; ++i) {
    b.TimerScan_Timer();
    EXPECT_EQ(b.pos(), away) << i;
  }
  b.TimerScan_Timer();  // the seventh tick away, hidden as it is
  EXPECT_FALSE(b.isVisible());
  EXPECT_EQ(b.pos(), home);
  EXPECT_EQ(Sounds(), 2u);
}

TEST_F(DelayTimerTest, TimerSwitchedOffByAnActionStaysOff) {
  wnDemoras& b = Board();
  b.StartTimer();
  ASSERT_TRUE(b.TimerScan->isActive());
  b.TimerScan->stop();
  QTest::qWait(20);
  EXPECT_FALSE(b.isVisible());
  b.StartTimer();
  EXPECT_TRUE(b.TimerScan->isActive());
  b.TimerScan->stop();
}

// A tick or a close whose step fails goes on, and leaves a line in the
// program's log.
TEST_F(DelayTimerTest, AFailingStepIsLoggedAndTheBoardGoesOn) {
  testing_support::ScratchLog log(dir_);
  wnDemoras& b = Board();
  wnDemoras::SetClock([]() -> DateTime { throw std::runtime_error("reloj parado"); });
  b.TimerScan_Timer();
  EXPECT_TRUE(log.Has("Demoras - aviso", "reloj parado")) << log.Text();
  EXPECT_FALSE(b.close());
  EXPECT_TRUE(log.Has("Guardar demoras", "reloj parado")) << log.Text();
}

}  // namespace
