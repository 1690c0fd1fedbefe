#pragma once
// Helpers of the X11 tests: the test window program, started and stopped.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <string>
#include <vector>

// True when no X server could be started for this run.
bool XServerMissing();

#define SKIP_WITHOUT_X() \
  if (XServerMissing()) GTEST_SKIP() << "Xvfb is not installed"

// One running x11_test_window; its window id once it reported ready.
class TestWindow {
 public:
  explicit TestWindow(const std::vector<std::string>& args);
  ~TestWindow();
  unsigned window() const { return window_; }
  pid_t pid() const { return pid_; }
  // Waits up to `ms` for the program to end; true when it did.
  bool WaitExit(int ms);

 private:
  pid_t pid_ = -1;
  unsigned window_ = 0;
  bool reaped_ = false;
};
