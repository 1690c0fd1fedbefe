#pragma once
// A real tray for tests on a private X server: tint2 with nothing but a
// system tray at the bottom of the screen, started on the test's display
// and ended with the object.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "test_support/gui/wait.h"
#include "test_support/gui/xvfb_server.h"

namespace testing_support {

// tint2 as the tray host; ready() once Qt sees the tray.
class TrayHost {
 public:
  TrayHost() {
    char dir[] = "/tmp/ostrevo-tray-XXXXXX";
    dir_ = mkdtemp(dir);
    const std::string cfg = dir_ + "/tint2rc";
    std::ofstream(cfg) << "panel_items = S\n"
                          "panel_size = 100% 32\n"
                          "panel_position = bottom center horizontal\n"
                          "systray_padding = 2 2 2\n"
                          "systray_icon_size = 24\n";
    // tint2 waits for a window manager to announce its desktops; the test
    // display has none, so the test announces one.
    testing_support::RunTool(
        {"xprop", "-root", "-f", "_NET_NUMBER_OF_DESKTOPS", "32c", "-set", "_NET_NUMBER_OF_DESKTOPS", "1"});
    pid_ = SpawnQuietly({"tint2", "-c", cfg});
    ready_ = pid_ > 0 && WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000);
  }
  ~TrayHost() {
    EndProcess(pid_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ready() const { return ready_; }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace testing_support
