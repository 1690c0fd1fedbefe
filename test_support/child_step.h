#pragma once
// A step run in a child process while the test goes on: a taker that
// waits for a lock the test holds, say.  The test can see what files the
// child holds open (that it waits on a lock file), then lets go of what
// it holds and reads the child's answer.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/base/posix_io.h"

namespace testing_support {

class ChildStep {
 public:
  // Starts `step` in a child process at once; its text is its answer.
  explicit ChildStep(const std::function<std::string()>& step) {
    posix_io::UniqueFd done;
    if (!posix_io::MakePipe(result_, done)) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      result_.reset();
      const std::string out = step();
      ::_exit(::write(done.get(), out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
  }
  ~ChildStep() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ChildStep(const ChildStep&) = delete;
  ChildStep& operator=(const ChildStep&) = delete;

  bool started() const { return pid_ > 0; }

  // Whether the child holds the file open by `count` descriptors or more
  // (those it got from the test with the fork count too), waited for up
  // to `limit`: a child that has opened a lock file the test holds and
  // waits on it holds it by one more than the test does.
  bool HoldsOpen(const std::filesystem::path& file, int count,
                 std::chrono::milliseconds limit = std::chrono::seconds(20)) const {
    const std::string fds = "/proc/" + std::to_string(pid_) + "/fd";
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      std::error_code ec;
      int open = 0;
      for (const auto& e : std::filesystem::directory_iterator(fds, ec))
        if (std::filesystem::read_symlink(e.path(), ec) == file) ++open;
      if (open >= count) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // The child's answer once it has ended; nothing when it did not end
  // well.
  std::optional<std::string> Result() {
    if (pid_ <= 0 || reaped_) return std::nullopt;
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(result_.get(), buf, sizeof buf)) > 0;)
      out.append(buf, static_cast<size_t>(n));
    int status = 0;
    reaped_ = ::waitpid(pid_, &status, 0) == pid_;
    if (!reaped_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  posix_io::UniqueFd result_;
};

}  // namespace testing_support
