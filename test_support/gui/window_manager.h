#pragma once
// A real window manager for tests on a private X server: openbox started
// on $DISPLAY and ended with the object.  ready() once it manages the
// screen (openbox runs its start-up command only then).
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_support/gui/xvfb_server.h"

namespace testing_support {

class WindowManager {
 public:
  explicit WindowManager(int waitMs = 10000) {
    char dir[] = "/tmp/ostrevo-wm-XXXXXX";
    if (!::mkdtemp(dir)) return;
    dir_ = dir;
    const std::string ready = dir_ + "/ready";
    pid_ = SpawnQuietly({"openbox", "--sm-disable", "--startup", "touch " + ready});
    for (int waited = 0; pid_ > 0 && waited < waitMs; waited += 20) {
      if (std::filesystem::exists(ready)) {
        ready_ = true;
        break;
      }
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;  // it did not stay
        break;
      }
      ::usleep(20000);
    }
  }
  ~WindowManager() {
    EndProcess(pid_);
    // An ended openbox leaves on the root its list of windows, which may
    // name windows since gone, and the name of its check window: the next
    // test, on a bare server, would take them for a window manager's.
    if (pid_ > 0)
      if (const pid_t xprop =
              SpawnQuietly({"xprop", "-root", "-remove", "_NET_CLIENT_LIST_STACKING", "-remove",
                            "_NET_CLIENT_LIST", "-remove", "_NET_SUPPORTING_WM_CHECK"});
          xprop > 0)
        spawner::Wait(xprop);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool ready() const { return ready_; }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace testing_support
