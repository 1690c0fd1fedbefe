// A private X server for tests that need real windows: Xvfb started with
// -displayfd on a display it picks itself, so parallel test programs never
// fight over a display number.  Under heavy load a start can fail (the
// server loses the race for a display or dies before it reports); it is
// tried again a few times before the caller is told there is none.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

inline std::string FindXvfb() {
  for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
    if (::access(p, X_OK) == 0) return p;
  return "";
}

// One try: the server's pid and its display (":N"), or -1.
inline pid_t StartXvfbOnce(const std::string& xvfb, const std::string& screen, std::string& display) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const std::string fd = std::to_string(fds[1]);
  const char* argv[] = {xvfb.c_str(),   "-displayfd", fd.c_str(), "-screen", "0",
                        screen.c_str(), "-nolisten",  "tcp",      nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, xvfb.c_str(), &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return -1;
  }
  std::string num;
  for (;;) {
    char c;
    const ssize_t n = ::read(fds[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1 || c == '\n') break;
    num += c;
  }
  ::close(fds[0]);
  if (num.empty()) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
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
  ::waitpid(pid, nullptr, 0);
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
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Ends a program that SpawnQuietly started and waits for its end.
inline void EndProcess(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

// Runs a tool found on PATH (xdotool, xprop) with its arguments and waits
// for its end; its exit status, or -1 when it could not be started.
inline int RunTool(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
