// The notification-area icon on a real tray: tint2 runs on the test's
// Xvfb as the tray host, the icon is embedded in it, and a click on it
// reaches the owner control as its mouse message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "test_support/gui/tray_host.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/tray/adds_tray.h"
#include "x11_support.h"

extern char** environ;

namespace {

using testing_support::TrayHost;
using testing_support::WaitFor;

class Owner : public QWidget {
 public:
  std::vector<int> messages;

 protected:
  void mouseMoveEvent(QMouseEvent* e) override { messages.push_back(static_cast<int>(e->position().x())); }
};

QIcon RedIcon() {
  QPixmap p(24, 24);
  p.fill(Qt::red);
  return QIcon(p);
}

class TrayX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_X();
    if (access("/usr/bin/tint2", X_OK) != 0) GTEST_SKIP() << "tint2 is not installed";
    host_ = std::make_unique<TrayHost>();
    ASSERT_TRUE(host_->ready()) << "tint2 did not take the tray";
  }
  std::unique_ptr<TrayHost> host_;
};

TEST_F(TrayX11, IconIsEmbeddedInTheTrayAndRemoved) {
  Owner owner;
  AddsTray tray;
  tray.Win_SysTrayOwnerControl(&owner);
  tray.Win_SysTrayIcon(RedIcon());
  tray.Win_SysTrayToolTip("Servidores OK");
  ASSERT_TRUE(tray.Win_SysTrayAdd());
  EXPECT_TRUE(tray.Win_SysTrayEnable());
  QSystemTrayIcon* icon = tray.Win_SysTrayObject();
  ASSERT_NE(icon, nullptr);
  // The tray host gives the icon its place on the panel at the bottom.
  ASSERT_TRUE(WaitFor([&] { return icon->geometry().width() > 0 && icon->geometry().y() > 700; }, 5000))
      << icon->geometry().x() << "," << icon->geometry().y();
  EXPECT_EQ(icon->toolTip(), " Servidores OK ");

  // A second add for the same icon is refused.
  EXPECT_FALSE(tray.Win_SysTrayAdd());
  EXPECT_TRUE(tray.Win_SysTrayEnable());

  // Tip and picture changes reach the shown icon.
  tray.Win_SysTrayToolTip("");
  EXPECT_EQ(icon->toolTip(), "");
  tray.Win_SysTrayToolTip("Fallo en Calvaro");
  EXPECT_EQ(icon->toolTip(), " Fallo en Calvaro ");

  EXPECT_TRUE(tray.Win_SysTrayRemove());
  EXPECT_FALSE(tray.Win_SysTrayEnable());
  EXPECT_EQ(tray.Win_SysTrayObject(), nullptr);
  // The same icon shows again with its kept tip.
  ASSERT_TRUE(tray.Win_SysTrayAdd());
  EXPECT_EQ(tray.Win_SysTrayObject()->toolTip(), " Fallo en Calvaro ");
  tray.Win_SysTrayRemove();
}

TEST_F(TrayX11, OwnerIsKeptWhileTheIconIsShown) {
  Owner first, second;
  AddsTray tray;
  tray.Win_SysTrayOwnerControl(&first);
  ASSERT_TRUE(tray.Win_SysTrayAdd());
  ui::MessageScript script;
  tray.Win_SysTrayOwnerControl(&second);
  ASSERT_EQ(script.shown().size(), 1u);
  EXPECT_EQ(script.shown()[0].icon, ui::MsgIcon::Warning);
  EXPECT_NE(script.shown()[0].text.find("no puede cambiar el OwnerControl"), std::string::npos);
  EXPECT_EQ(tray.Win_SysTrayOwnerControl(), &first);

  emit tray.Win_SysTrayObject()->activated(QSystemTrayIcon::DoubleClick);
  WaitFor([&] { return first.messages.size() >= 2; }, 2000);
  EXPECT_EQ(first.messages, (std::vector<int>{AddsTray::kTrayLeftDoubleClick, AddsTray::kTrayLeftUp}));
  EXPECT_TRUE(second.messages.empty());
  tray.Win_SysTrayRemove();
}

TEST_F(TrayX11, ClickOnTheIconReachesTheOwner) {
  Owner owner;
  AddsTray tray;
  tray.Win_SysTrayOwnerControl(&owner);
  tray.Win_SysTrayIcon(RedIcon());
  ASSERT_TRUE(tray.Win_SysTrayAdd());
  QSystemTrayIcon* icon = tray.Win_SysTrayObject();
  ASSERT_TRUE(WaitFor([&] { return icon->geometry().width() > 0; }, 5000));
  if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
  // Let the tray settle the icon's place on the panel before clicking it.
  QRect last;
  int steady = 0;
  WaitFor(
      [&] {
        const QRect g = icon->geometry();
        steady = (g == last && g.y() > 700) ? steady + 1 : 0;
        last = g;
        return steady >= 10;
      },
      3000);
  const QPoint c = last.center();
  const std::string x = std::to_string(c.x()), y = std::to_string(c.y());
  testing_support::RunTool({"xdotool", "mousemove", x, y, "click", "1"});
  ASSERT_TRUE(WaitFor([&] { return owner.messages.size() >= 2; }, 3000)) << c.x() << "," << c.y();
  EXPECT_EQ(owner.messages[0], AddsTray::kTrayLeftDown);
  EXPECT_EQ(owner.messages[1], AddsTray::kTrayLeftUp);
  tray.Win_SysTrayRemove();
}

}  // namespace
