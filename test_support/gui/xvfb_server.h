// A private X server for tests that need real windows: Xvfb started with
// -displayfd on a display it picks itself, so parallel test programs never
// fight over a display number.  Under heavy load a start can fail (the
// server loses the race for a display or dies before it reports); it is
// tried again a few times before the caller is told there is none.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/base/posix_io.h"
#include "core/base/spawn.h"

namespace testing_support {

inline std::string FindXvfb() {
  for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
    if (::access(p, X_OK) == 0) return p;
  return "";
}

// One try: the server's pid and its display (":N"), or -1.
inline pid_t StartXvfbOnce(const std::string& xvfb, const std::string& screen, std::string& display) {
  posix_io::UniqueFd readEnd, writeEnd;
  if (!posix_io::MakePipe(readEnd, writeEnd)) return -1;
  // The server writes its display to the descriptor named: that end stays
  // open across its exec.
  ::fcntl(writeEnd.get(), F_SETFD, 0);
  const std::string fd = std::to_string(writeEnd.get());
  spawner::Options options;
  options.err = spawner::DevNull();
  const pid_t pid =
      spawner::Start(xvfb, {xvfb, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"}, options);
  writeEnd.reset();
  if (pid < 0) return -1;
  std::string num;
  for (;;) {
    char c;
    const ssize_t n = ::read(readEnd.get(), &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1 || c == '\n') break;
    num += c;
  }
  readEnd.reset();
  if (num.empty()) {
    ::kill(pid, SIGTERM);
    spawner::Wait(pid);
    return -1;
  }
  display = ":" + num;
  return pid;
}

// Starts the server; its pid and display, or -1 when there is no Xvfb or it
// would not start.
inline pid_t StartXvfb(std::string& display, const std::string& screen = "1024x768x24") {
  const std::string xvfb = FindXvfb();
  if (xvfb.empty()) return -1;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const pid_t pid = StartXvfbOnce(xvfb, screen, display);
    if (pid > 0) return pid;
    ::usleep(200000 * (attempt + 1));
  }
  return -1;
}

inline void StopXvfb(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  spawner::Wait(pid);
}

// For a test program's main: starts the server (not when the program only
// lists its tests) and points Qt at it, or at the offscreen platform when
// there is none (`noXServer` then true).  The server's pid, or -1.
inline pid_t StartXvfbForTests(int argc, char** argv, bool& noXServer,
                               const std::string& screen = "1024x768x24") {
  bool listing = false;
  for (int i = 0; i < argc; ++i)
    if (std::string(argv[i]) == "--gtest_list_tests") listing = true;
  std::string display;
  const pid_t xvfb = listing ? -1 : StartXvfb(display, screen);
  noXServer = xvfb <= 0;
  ::setenv("QT_QPA_PLATFORM", noXServer ? "offscreen" : "xcb", 1);
  if (!noXServer) ::setenv("DISPLAY", display.c_str(), 1);
  return xvfb;
}

// Starts a program found on PATH (a tray host, a window manager) with its
// output thrown away; its pid, or -1.
inline pid_t SpawnQuietly(const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  spawner::Options options;
  options.out = options.err = spawner::DevNull();
  options.searchPath = true;
  return spawner::Start(args[0], args, options);
}

// Ends a program that SpawnQuietly started and waits for its end.
inline void EndProcess(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  spawner::Wait(pid);
}

// Runs a tool found on PATH (xdotool, xprop) with its arguments and waits
// for its end, a minute at most; its exit status, or -1 when it could not
// be started or had to be killed (a tool that waits on the server for good,
// as xdotool's --sync can, fails the step instead of hanging the test).
inline int RunTool(std::vector<std::string> args) {
  if (args.empty()) return -1;
  spawner::Options options;
  options.searchPath = true;
  const pid_t pid = spawner::Start(args[0], args, options);
  if (pid < 0) return -1;
  int status = 0;
  // Most runs end within a few milliseconds: the naps grow from a fifth of
  // one to five.
  useconds_t nap = 200;
  for (long waited = 0;; waited += nap) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    if (waited >= 60'000'000) {
      std::string line;
      for (const std::string& a : args) line += " " + a;
      ::fprintf(stderr, "killed after a minute:%s\n", line.c_str());
      ::kill(pid, SIGKILL);
      spawner::Wait(pid);
      return -1;
    }
    ::usleep(nap);
    if (nap < 5000) nap *= 2;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
