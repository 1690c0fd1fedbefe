// The agent on a real X display: its icon in a real tray (tint2), the
// menu and the window reached by clicks on the icon, the window and its
// menu without a tray (with and without a window manager), a click on
// "Realizar" while a keepalive waits, and the company-exchange watchdog
// finding the program's window by its title.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "apps/network_agent/agent/tests/agent_test_support.h"
#include "test_support/clocks.h"
#include "test_support/gui/tray_host.h"
#include "test_support/gui/window_manager.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/x11/x11_windows.h"

extern bool g_noXServer;

namespace {

using testing_support::WaitFor;

class AgentX11Test : public AgentWindowTest {
 protected:
  void SetUp() override {
    if (g_noXServer) GTEST_SKIP() << "Xvfb is not installed";
    AgentWindowTest::SetUp();
  }
  void TearDown() override {
    if (window_) window_.reset();
    tray_.reset();
    AgentWindowTest::TearDown();
  }
  // A server PC with no company servers and a recent update.
  wnPrincipal& StartServer() {
    WriteRole("servidor", "[Actualizacion]\r\nUltima vez=" + AddsDateTime::Var_DateToString(DateTime::Now()) +
                              "\r\n" + Vouched("OstrevoExchange.exe"));
    wnPrincipal& w = NewWindow();
    w.services().IsRunning = [](const std::string& title) { return Adds::App_IsRunningForNT(title); };
    w.services().TrayHost = [] { return wnPrincipal::TrayHostOnDesktop(); };
    w.Form_Load();
    w.TimerScan->stop();
    return w;
  }
  // Clicks a button on the tray icon once its place on the panel is
  // settled.
  bool ClickIcon(const std::string& button) {
    QSystemTrayIcon* icon = Adds::Shared().Win_SysTrayObject();
    if (!icon) return false;
    QRect last;
    int steady = 0;
    WaitFor(
        [&] {
          const QRect g = icon->geometry();
          steady = (g == last && g.width() > 0 && g.y() > 700) ? steady + 1 : 0;
          last = g;
          return steady >= 10;
        },
        5000);
    if (steady < 10) return false;
    const QPoint c = last.center();
    testing_support::RunTool(
        {"xdotool", "mousemove", std::to_string(c.x()), std::to_string(c.y()), "click", button});
    return true;
  }
  // Whether the menu opens on a right click at that point of the screen.
  bool RightClickOpensTheMenu(const QPoint& at) {
    bool opened = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        opened = popup == window_->mnuPopUp;
        popup->close();
      }
    });
    closer.start(50);
    testing_support::RunTool(
        {"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "3"});
    WaitFor([&] { return opened; }, 3000);
    return opened;
  }
  // Waits until the window stays where the desktop put it.
  void Settle(QWidget& w) {
    QPoint last;
    int steady = 0;
    WaitFor(
        [&] {
          const QPoint p = w.mapToGlobal(QPoint(0, 0));
          steady = p == last ? steady + 1 : 0;
          last = p;
          return steady >= 10;
        },
        3000);
  }
  std::unique_ptr<testing_support::TrayHost> tray_;
};

TEST_F(AgentX11Test, TheIconShowsTheStateAndItsClicksReachTheAgent) {
  if (::access("/usr/bin/tint2", X_OK) != 0) GTEST_SKIP() << "tint2 is not installed";
  tray_ = std::make_unique<testing_support::TrayHost>();
  ASSERT_TRUE(tray_->ready()) << "tint2 did not take the tray";
  wnPrincipal& w = StartServer();
  ASSERT_TRUE(Adds::Shared().Win_SysTrayEnable());
  w.TimerScan_Timer();
  QSystemTrayIcon* icon = Adds::Shared().Win_SysTrayObject();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->toolTip(), " Quorvin - Sistema en linea ");
  EXPECT_FALSE(icon->icon().isNull());
  // In the tray: the window keeps its plain caption and stays minimised.
  EXPECT_FALSE(w.NoTrayHost());
  EXPECT_EQ(x11::Title(static_cast<x11::Window>(w.winId())), "Quorvin v1.0:27");
  EXPECT_TRUE(w.isMinimized());

  if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
  // The left button hides the window and shows it again.
  ASSERT_TRUE(w.isVisible());
  ASSERT_TRUE(ClickIcon("1"));
  EXPECT_TRUE(WaitFor([&] { return !w.isVisible(); }, 3000));
  // Past the double-click time, or the second click is a double click,
  // which does nothing.
  WaitFor([] { return false; }, QApplication::doubleClickInterval() + 300);
  ASSERT_TRUE(ClickIcon("1"));
  EXPECT_TRUE(WaitFor([&] { return w.isVisible() && !w.isMinimized(); }, 3000));
  // The right button opens the menu.
  bool opened = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      opened = popup == w.mnuPopUp;
      popup->close();
    }
  });
  closer.start(50);
  ASSERT_TRUE(ClickIcon("3"));
  EXPECT_TRUE(WaitFor([&] { return opened; }, 3000));
  closer.stop();
}

TEST_F(AgentX11Test, WithoutATrayTheWindowIsShownAndItsRightClickOpensTheMenu) {
  for (bool underOpenbox : {false, true}) {
    SCOPED_TRACE(underOpenbox ? "openbox" : "no window manager");
    std::unique_ptr<testing_support::WindowManager> wm;
    if (underOpenbox) {
      if (::access("/usr/bin/openbox", X_OK) != 0) GTEST_SKIP() << "openbox is not installed";
      wm = std::make_unique<testing_support::WindowManager>();
      ASSERT_TRUE(wm->ready()) << "openbox did not start";
    }
    // No tray: an earlier one is gone.
    ASSERT_TRUE(WaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 3000));
    wnPrincipal& w = StartServer();
    const auto id = static_cast<x11::Window>(w.winId());
    EXPECT_TRUE(w.NoTrayHost());
    // On screen, not minimised, and its caption says why.
    EXPECT_TRUE(WaitFor([&] { return x11::Viewable(id) && !x11::IsMinimized(id); }, 3000));
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(x11::Title(id), "Quorvin v1.0:27" + W(wnPrincipal::kNoTrayNote));

    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    // Settled where the window manager put it.
    Settle(w);
    // On a frame and on the advice box.
    for (QWidget* on : {static_cast<QWidget*>(w.FrameEstado), static_cast<QWidget*>(w.Recomendacion)}) {
      SCOPED_TRACE(on->objectName().toStdString());
      const QPoint at = on == w.FrameEstado ? on->mapToGlobal(QPoint(on->width() / 3, 10))
                                            : on->mapToGlobal(on->rect().center());
      EXPECT_TRUE(RightClickOpensTheMenu(at));
    }

    // A tray comes: the next run of the monitor puts the icon there and the
    // caption is the plain one again.
    if (::access("/usr/bin/tint2", X_OK) != 0) GTEST_SKIP() << "tint2 is not installed";
    tray_ = std::make_unique<testing_support::TrayHost>();
    ASSERT_TRUE(tray_->ready()) << "tint2 did not take the tray";
    w.TimerScan_Timer();
    EXPECT_TRUE(Adds::Shared().Win_SysTrayEnable());
    EXPECT_FALSE(w.NoTrayHost());
    EXPECT_TRUE(WaitFor([&] { return x11::Title(id) == "Quorvin v1.0:27"; }, 3000));
    window_.reset();
    tray_.reset();
  }
}

TEST_F(AgentX11Test, RealizarClickedWhileAKeepaliveWaitsLeavesTheServerOnLine) {
  if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
  auto company =
      StartHttp("127.0.0.1", 0, R"({"/DynIP": {"body": "R:OK OSTREVO-DYNIPOK", "delay": 3}})", "company.log");
  auto update = StartHttp("127.0.0.1", 0, R"({"/ostrevo/updatelistfiles.cgi": {"body": ""}})", "update.log");
  ASSERT_GT(company->port(), 0);
  ASSERT_GT(update->port(), 0);
  trayHost_ = false;  // the window is on the screen, where the click goes
  wnPrincipal& w =
      StartWatching("Acme/prov01/127.0.0.1:" + std::to_string(company->port()) + "/V1", update->port());
  ASSERT_TRUE(WaitFor([&] { return x11::Viewable(static_cast<x11::Window>(w.winId())); }, 3000));
  Settle(w);
  w.Accion_Combo->setCurrentIndex(0);  // the update
  w.actualizacion_automatica(true);    // unattended: no box to answer
  const QPoint button = w.cmdAccion->mapToGlobal(w.cmdAccion->rect().center());
  bool clickedDuringTheCheck = false;
  QTimer::singleShot(300, &w, [&] {
    clickedDuringTheCheck = w.ScanBusy;
    testing_support::RunTool(
        {"xdotool", "mousemove", std::to_string(button.x()), std::to_string(button.y()), "click", "1"});
  });
  w.TimerScan_Timer();
  w.TimerScan->stop();
  ASSERT_TRUE(clickedDuringTheCheck);
  const std::vector<std::string> asked = Lines(ReadBytes(Path("update.log")));
  ASSERT_TRUE(std::any_of(asked.begin(), asked.end(), [](const std::string& r) {
    return r.rfind("/ostrevo/updatelistfiles.cgi?", 0) == 0;
  })) << "the click did not start the update";
  for (const std::string& r : asked) EXPECT_EQ(r.find("/DynIP"), std::string::npos) << r;
  // Not shown failing, and checked again at the next run.
  EXPECT_EQ(ui::S(w.ListaDestinos->item(0)->text()), "Acme\t...");
  const std::string tip = Adds::Shared().Win_SysTrayToolTip();
  EXPECT_EQ(tip.substr(0, tip.find('\0')), " Quorvin - Sistema en linea ");
  EXPECT_TRUE(pinged_.empty());
  w.TimerScan_Timer();
  EXPECT_EQ(ui::S(w.ListaDestinos->item(0)->text()), "Acme\tOK");
  EXPECT_EQ(Lines(ReadBytes(Path("company.log"))).size(), 2u);
}

TEST_F(AgentX11Test, TheExchangeProgramIsFoundByItsWindowAndStartedWhenGone) {
  FastClock fast;
  WriteBytes(Path("OstrevoExchange.exe"), std::string("#!/bin/sh\necho started >> exchange.log\nexec ") +
                                              X11_TEST_WINDOW + " OstrevoExchange >/dev/null\n");
  std::filesystem::permissions(Path("OstrevoExchange.exe"), std::filesystem::perms::owner_all);
  wnPrincipal& w = StartServer();

  w.TimerScan_Timer();
  ASSERT_EQ(WaitForLines(Path("exchange.log"), 1).size(), 1u);
  ASSERT_TRUE(WaitFor([] { return Adds::App_IsRunningForNT("OstrevoExchange"); }, 5000));
  // Its window is there: it is not started again.
  w.TimerScan_Timer();
  w.TimerScan_Timer();
  EXPECT_EQ(Lines(ReadBytes(Path("exchange.log"))).size(), 1u);

  // Closed: the next run starts it again.
  ASSERT_TRUE(Adds::App_Close2("OstrevoExchange"));
  ASSERT_TRUE(WaitFor([] { return !Adds::App_IsRunningForNT("OstrevoExchange"); }, 5000));
  w.TimerScan_Timer();
  EXPECT_EQ(WaitForLines(Path("exchange.log"), 2).size(), 2u);
  ASSERT_TRUE(WaitFor([] { return Adds::App_IsRunningForNT("OstrevoExchange"); }, 5000));
  Adds::App_Close2("OstrevoExchange");
}

}  // namespace
