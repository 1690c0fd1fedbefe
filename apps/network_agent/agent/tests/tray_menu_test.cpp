// The tray icon's mouse events and menu.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "apps/network_agent/agent/tests/agent_test_support.h"
#include "test_support/clocks.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/form.h"

namespace {

// Gives each test a started client window that stays still until the test acts on it. Tests that
// need a scan call TimerScan_Timer themselves.
class TrayMenuTest : public AgentWindowTest {
 protected:
  wnPrincipal& Start() {
    // The fresh date keeps the automatic update from running, and the known role keeps the first
    // question away.
    WriteRole("cliente",
              "[Actualizacion]\r\nUltima vez=" + AddsDateTime::Var_DateToString(DateTime::Now()) + "\r\n");
    wnPrincipal& w = NewWindow();
    w.Form_Load();
    w.TimerScan->stop();
    return w;
  }
  // Whether the menu opened: it is closed again as soon as it shows.
  bool MenuOpens(const std::function<void()>& action) {
    // An open menu runs its own event loop and holds up `action`, so the timer set below fires
    // inside that loop, notes which popup is active and closes it. If `action` opens nothing, it
    // returns before the 50 ms are over, the timer is destroyed unfired, and the result is false.
    bool opened = false;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      QWidget* popup = QApplication::activePopupWidget();
      opened = popup == window_->mnuPopUp;
      // Any popup is closed, even a wrong one, because otherwise `action` would not return; a
      // wrong one still counts as not opened.
      if (popup) popup->close();
    });
    closer.start(50);
    action();
    return opened;
  }
};

// The "Index" property is the number that mnuEmergente_Click gets, and it is not the position: it
// jumps from 3 to 9. A new entry must leave 9 and 10 as they are.
TEST_F(TrayMenuTest, EntriesInOrderWithTheirIndexes) {
  wnPrincipal& w = Start();
  EXPECT_EQ(w.mnuPopUp->title(), "Quorvin");
  std::vector<std::pair<int, std::string>> entries;
  for (QAction* a : w.mnuPopUp->actions())
    entries.emplace_back(a->property("Index").toInt(), ui::S(a->text()));
  const std::vector<std::pair<int, std::string>> expected = {{0, "Ostrevo - Quorvin"},
                                                             {1, W("Chequear conexión ahora!")},
                                                             {2, "Modificar Demoras promedio"},
                                                             {3, "Mostrar conversaciones"},
                                                             {9, "Mostrar Ventana/Ocultar Ventana"},
                                                             {10, "Cerrar el programa"}};
  EXPECT_EQ(entries, expected);
  EXPECT_FALSE(w.mnuPopUp->actions()[0]->isEnabled());
  EXPECT_EQ(w.mnuPopUp->actions()[3]->menu(), w.mnuChat);
  ASSERT_EQ(w.mnuChat->actions().size(), 2);
  EXPECT_EQ(w.mnuChat->actions()[0]->text(), "");
  EXPECT_EQ(ui::S(w.mnuChat->actions()[1]->text()), W("Iniciar conversación"));
  // Triggering the conversation entries must not be mistaken for one of the main menu's indexes,
  // above all not for the closing one.
  for (QAction* a : w.mnuChat->actions()) a->trigger();
  EXPECT_TRUE(killed_.empty());
  EXPECT_EQ(quits_, 0);
}

// A tray event arrives as a mouse position: the Windows message number times the twips per pixel.
// With 15 twips the right button is 516 * 15 = 7740, with 12 it is 6192, and dividing by the
// second argument gives 516 both times.
TEST_F(TrayMenuTest, RightButtonOpensTheMenuLeftButtonShowsOrHides) {
  wnPrincipal& w = Start();
  ASSERT_TRUE(w.isVisible());
  ASSERT_TRUE(w.isMinimized());
  for (double twips : {15.0, 12.0}) {
    SCOPED_TRACE(twips);
    EXPECT_TRUE(MenuOpens([&] { w.Pics_MouseMove(516 * twips, twips); }));
  }
  w.Pics_MouseMove(513 * 15, 15);  // hides a minimised window
  EXPECT_FALSE(w.isVisible());
  w.Pics_MouseMove(513 * 15, 15);  // shows it in its normal size
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isMinimized());
  // The left button works on a 120-dpi screen too.
  w.Pics_MouseMove(513 * 12, 12);
  EXPECT_FALSE(w.isVisible());
  w.Pics_MouseMove(513 * 12, 12);
  EXPECT_TRUE(w.isVisible());
  // Button releases, double clicks and moves do nothing.
  for (int message : {0x200, 0x202, 0x203, 0x205, 0x206}) {
    SCOPED_TRACE(message);
    // The window is visible at this point, so a message wrongly taken for a left click would hide
    // it and fail the next check.
    EXPECT_FALSE(MenuOpens([&] { w.Pics_MouseMove(message * 15.0, 15); }));
    EXPECT_TRUE(w.isVisible());
  }
}

TEST_F(TrayMenuTest, TheTrayMessagesArriveThroughPictureZero) {
  wnPrincipal& w = Start();
  w.showNormal();
  // Here the message number is the x position in pixels of a real Qt event, so the test covers the
  // path from picture 0 to the handler as well as the handler itself.
  const double x = AddsTray::kTrayLeftDown;
  QMouseEvent move(QEvent::MouseMove, QPointF(x, 0), w.Pics[0]->mapToGlobal(QPointF(x, 0)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w.Pics[0], &move);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(TrayMenuTest, TheMenuOpensOnTheWindowWithoutATray) {
  wnPrincipal& w = Start();
  w.showNormal();
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), w.mapToGlobal(QPoint(10, 10)));
  EXPECT_TRUE(MenuOpens([&] { QApplication::sendEvent(&w, &menu); }));
}

// The window must stay reachable when no tray can bring it back. Each round goes from no host to a
// host and back to none, and the state changes on the next run of TimerScan_Timer.
TEST_F(TrayMenuTest, WithoutATrayHostTheWindowIsShownAndStays) {
  const std::string note = W(wnPrincipal::kNoTrayNote);
  for (const char* role : {"cliente", "servidor"}) {
    SCOPED_TRACE(role);
    // Set before the window is made, and set anew for each role because start-up has to find no
    // host.
    trayHost_ = false;
    WriteRole(role,
              "[Actualizacion]\r\nUltima vez=" + AddsDateTime::Var_DateToString(DateTime::Now()) + "\r\n");
    wnPrincipal& w = NewWindow();
    w.Form_Load();
    w.TimerScan->stop();
    EXPECT_TRUE(w.NoTrayHost());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(ui::S(w.windowTitle()), "Quorvin v1.0:27" + note);
    // The monitor's runs keep the note.
    w.TimerScan_Timer();
    EXPECT_EQ(ui::S(w.windowTitle()), "Quorvin v1.0:27" + note);
    // "Mostrar Ventana/Ocultar Ventana" does not hide it: nothing could show
    // it again.
    w.mnuEmergente_Click(9);
    EXPECT_TRUE(w.isVisible());
    // The menu opens on the window, the advice box included.
    for (QWidget* on : {static_cast<QWidget*>(&w), static_cast<QWidget*>(w.Recomendacion->viewport())}) {
      // The advice box is tested through its viewport, since that is the widget that receives the
      // mouse in a QPlainTextEdit. Left to itself it would open its own editing menu.
      QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), on->mapToGlobal(QPoint(5, 5)));
      EXPECT_TRUE(MenuOpens([&] { QApplication::sendEvent(on, &menu); })) << on->objectName().toStdString();
    }

    // A host comes: the caption is the plain one, and hiding works again.
    trayHost_ = true;
    w.TimerScan_Timer();
    EXPECT_FALSE(w.NoTrayHost());
    EXPECT_EQ(ui::S(w.windowTitle()), "Quorvin v1.0:27");
    // The window has to be hidden at this point: losing the host next must bring back a hidden
    // window, not just leave a visible one alone.
    w.mnuEmergente_Click(9);
    EXPECT_FALSE(w.isVisible());
    // It goes away again: the hidden window comes back.
    trayHost_ = false;
    w.TimerScan_Timer();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(ui::S(w.windowTitle()), "Quorvin v1.0:27" + note);
  }
}

TEST_F(TrayMenuTest, ShowOrHideEntryKeepsTheMinimisedState) {
  wnPrincipal& w = Start();
  ASSERT_TRUE(w.isMinimized());
  // Unlike a left click on the tray icon, which brings the window back in its normal size, this
  // entry returns it as it was.
  w.mnuEmergente_Click(9);
  EXPECT_FALSE(w.isVisible());
  w.mnuEmergente_Click(9);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.isMinimized());
}

TEST_F(TrayMenuTest, DelayBoardEntryAndCheckNowOnAClientPc) {
  wnPrincipal& w = Start();
  int cleared = 0;
  // Only the hook is wired, so the entry's whole effect on the delay board is seen as one call.
  w.delayBoard().ClearLastScan = [&] { ++cleared; };
  w.mnuEmergente_Click(2);
  EXPECT_EQ(cleared, 1);

  DynIPServer e;
  e.Host = "127.0.0.1";
  e.Version = "V1";
  // A serial one higher is a day ahead, so the server is not due by itself and only the menu entry
  // can reset the time.
  e.NextCheck = DateTime(DateTime::Now().serial + 1);
  w.DynIPList.push_back(e);
  w.mnuEmergente_Click(1);
  // "Check now" clears the time of the next check and leaves the check itself to a later scan. The
  // timer is stopped here, so nothing has been pinged and the status is still 0.
  EXPECT_TRUE(w.DynIPList[0].NextCheck.IsZero());
  EXPECT_EQ(w.DynIPList[0].Status, 0);
  EXPECT_TRUE(pinged_.empty());
}

TEST_F(TrayMenuTest, CloseEntryEndsTheProgramOnAClientPc) {
  FastClock fast;
  wnPrincipal& w = Start();
  w.mnuEmergente_Click(10);
  EXPECT_EQ(killed_, (std::vector<std::string>{"OstrevoExchange.exe", "Quorvin.exe"}));
  EXPECT_EQ(quits_, 1);
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
