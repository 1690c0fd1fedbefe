/*
 * Runs the test window program as a child process and learns its window id from the first line it
 * prints, read through a pipe. A window id of 0 means that no ready line came. WaitExit and the
 * destructor share pid_ and reaped_, so that the child is waited for successfully once and its
 * number is not used after that.
 */
#include "x11_support.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

TestWindow::TestWindow(const std::vector<std::string>& args) {
  std::vector<std::string> all{X11_TEST_WINDOW};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  if (posix_spawn(&pid_, all[0].c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&fa);
  // With the parent's copy of the write end closed, a child that dies early ends the read at once
  // instead of after the 5 seconds of poll.
  close(out[1]);
  std::string line;
  pollfd p{out[0], POLLIN, 0};
  char c;
  while (pid_ > 0 && poll(&p, 1, 5000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  if (line.rfind("ready ", 0) == 0)
    window_ = static_cast<unsigned>(std::strtoul(line.c_str() + 6, nullptr, 10));
}

bool TestWindow::WaitExit(int ms) {
  if (pid_ <= 0 || reaped_) return reaped_;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TestWindow::~TestWindow() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}
