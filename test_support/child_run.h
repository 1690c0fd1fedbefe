#pragma once
// A step run in a child process, for tests of what may hang (a read of a
// FIFO, a wait on a lock held by a stuck program) or must run as another
// user (a save of a file the saver may not write).  The test's process
// never hangs or changes its own ids: the child is ended at the limit.
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// The user and group a root test runs a step as ("nobody" on Debian).
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

struct ChildRun {
  // How long the child may take before it is ended (and its run counts as
  // one that never ended).
  std::chrono::milliseconds limit{60000};
  // Run the step as kOtherUser and kOtherGroup (the caller must be root).
  bool asOtherUser = false;
  // The address space the child may take beyond what it has, so that a
  // step that reads without end fails instead of taking the machine's
  // memory.
  size_t moreMemoryMiB = 1024;
};

// The memory the machine can still give, in MiB (MemAvailable), for a
// test that lets a child take much of it.
inline long AvailableMiB() {
  std::ifstream info("/proc/meminfo");
  std::string line;
  while (std::getline(info, line))
    if (line.rfind("MemAvailable:", 0) == 0) return std::stol(line.substr(13)) / 1024;
  return 0;
}

namespace detail {

// The size of this process's address space in bytes (its own /proc entry).
inline rlim_t AddressSpace() {
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  statm >> pages;
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace detail

// Makes this process kOtherUser and kOtherGroup, with no other groups, for
// good; false when it may not (not root).  For a child process only.
inline bool BecomeOtherUser() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kOtherGroup, kOtherGroup, kOtherGroup) == 0 &&
         ::setresuid(kOtherUser, kOtherUser, kOtherUser) == 0;
}

// Runs `step` in a child process: the text it returned, or nothing when
// the child had not ended by the limit (it is then killed), ended by a
// signal, or could not take the other user's ids.  The text goes through
// a pipe, read while the child runs.
inline std::optional<std::string> RunInChild(const std::function<std::string()>& step, ChildRun how = {}) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const rlim_t space = detail::AddressSpace();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(fds[0]);
    if (space > 0) {
      const struct rlimit lim {
        space + (static_cast<rlim_t>(how.moreMemoryMiB) << 20), space +
                                                                    (static_cast<rlim_t>(how.moreMemoryMiB)
                                                                     << 20)
      };
      ::setrlimit(RLIMIT_AS, &lim);
    }
    if (how.asOtherUser && !BecomeOtherUser()) ::_exit(3);
    const std::string out = step();
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) ::_exit(4);
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  const auto end = std::chrono::steady_clock::now() + how.limit;
  bool open = true;
  int status = 0;
  bool ended = false;
  while (!ended) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (open) {
      struct pollfd p {
        fds[0], POLLIN, 0
      };
      if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100))) > 0) {
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0)
          out.append(buf, static_cast<size_t>(n));
        else
          open = false;  // the child closed its end: it is ending
      }
    } else {
      ::usleep(20000);
    }
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    return std::nullopt;
  }
  // What the child wrote just before it ended.
  for (char buf[4096];;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// A child process that takes something (a lock, say) and then stays as a
// stopped program would, never letting it go, until the object ends it.
// `hold` runs in the child and calls `held()` once it holds what it took;
// `held()` never returns, so what `hold` keeps in its frame (a descriptor,
// a lock object) stays held.  The child is ended after `endAfter` in any
// case, so that a step of the test that waited for it without end ends too.
class StoppedHolder {
 public:
  using Hold = std::function<void(const std::function<void()>& held)>;

  explicit StoppedHolder(const Hold& hold, std::chrono::milliseconds endAfter = std::chrono::seconds(40)) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      hold([&] {
        if (::write(ready[1], "1", 1) != 1) ::_exit(1);
        for (;;) ::pause();
      });
      ::_exit(1);  // it never held anything
    }
    ::close(ready[1]);
    char c = 0;
    started_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (pid_ > 0)
      watchdog_ = std::thread([this, endAfter] {
        std::unique_lock<std::mutex> lock(mutex_);
        ended_.wait_for(lock, endAfter, [this] { return end_; });
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
      });
  }
  ~StoppedHolder() { End(); }
  StoppedHolder(const StoppedHolder&) = delete;
  StoppedHolder& operator=(const StoppedHolder&) = delete;

  // The child holds what it took.
  bool started() const { return started_; }
  // The child's process id, for a test that stops it (SIGSTOP) as a
  // stopped program would be.
  pid_t pid() const { return pid_; }
  // Ends the child now (what it held goes with it).
  void End() {
    if (!watchdog_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      end_ = true;
    }
    ended_.notify_all();
    watchdog_.join();
  }

 private:
  pid_t pid_ = -1;
  bool started_ = false;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool end_ = false;
  std::thread watchdog_;
};

// Runs `step(0)` ... `step(n - 1)` in as many child processes, released at
// the same moment once all exist, so that their steps overlap: each one's
// exit status (its answer, 0 to 255), or -1 for a child that could not be
// made, ended by a signal, or was still running at the limit (then killed).
inline std::vector<int> RunTogether(int n, const std::function<int(int)>& step,
                                    std::chrono::seconds limit = std::chrono::seconds(120)) {
  std::vector<int> result(static_cast<size_t>(n), -1);
  int gate[2];
  if (::pipe(gate) != 0) return result;
  std::vector<pid_t> pids;
  for (int k = 0; k < n; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(gate[1]);
      char c;
      while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
      }
      ::alarm(static_cast<unsigned>(limit.count()));
      ::_exit(step(k) & 255);
    }
    pids.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);  // every child reads its end of file: all go at once
  for (int k = 0; k < n; ++k) {
    int status = 0;
    if (pids[static_cast<size_t>(k)] > 0 && ::waitpid(pids[static_cast<size_t>(k)], &status, 0) > 0 &&
        WIFEXITED(status))
      result[static_cast<size_t>(k)] = WEXITSTATUS(status);
  }
  return result;
}

// A child process that takes something (a lock, say) and is then stopped
// (SIGSTOP) while it holds it, as the system or an operator stops a
// program, until the test lets it go on (SIGCONT).  `hold` runs in the
// child and calls `held()` once it holds what it took; `held()` returns
// when the test has let it go on, and what `hold` returns then is the
// child's result.  The child is ended at the limit in any case.
class StoppedAndResumed {
 public:
  using Hold = std::function<std::string(const std::function<void()>& held)>;

  explicit StoppedAndResumed(const Hold& hold, std::chrono::milliseconds limit = std::chrono::seconds(60))
      : limit_(limit) {
    int ready[2], go[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(go) != 0 || ::pipe(out_) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      ::close(out_[0]);
      const std::string result = hold([&] {
        char c = 0;
        if (::write(ready[1], "1", 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(1);
      });
      for (size_t done = 0; done < result.size();) {
        const ssize_t n = ::write(out_[1], result.data() + done, result.size() - done);
        if (n <= 0) ::_exit(1);
        done += static_cast<size_t>(n);
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    ::close(out_[1]);
    go_ = go[1];
    char c = 0;
    if (pid_ > 0 && ::read(ready[0], &c, 1) == 1 && ::kill(pid_, SIGSTOP) == 0) {
      int status = 0;
      stopped_ = ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    ::close(ready[0]);
  }
  ~StoppedAndResumed() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (go_ >= 0) ::close(go_);
    if (out_[0] >= 0) ::close(out_[0]);
  }
  StoppedAndResumed(const StoppedAndResumed&) = delete;
  StoppedAndResumed& operator=(const StoppedAndResumed&) = delete;

  // The child holds what it took and is stopped.
  bool stopped() const { return stopped_; }
  // Lets the child go on and waits for its result: nothing when it did
  // not end well by the limit (it is then killed).
  std::optional<std::string> Resume() {
    if (!stopped_ || reaped_) return std::nullopt;
    ::kill(pid_, SIGCONT);
    if (::write(go_, "1", 1) != 1) return std::nullopt;
    std::string result;
    const auto end = std::chrono::steady_clock::now() + limit_;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      struct pollfd p {
        out_[0], POLLIN, 0
      };
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[4096];
      const ssize_t n = ::read(out_[0], buf, sizeof buf);
      if (n <= 0) {
        int status = 0;
        reaped_ = ::waitpid(pid_, &status, 0) == pid_;
        if (reaped_ && WIFEXITED(status) && WEXITSTATUS(status) == 0) return result;
        return std::nullopt;
      }
      result.append(buf, static_cast<size_t>(n));
    }
    return std::nullopt;  // killed by the destructor
  }

 private:
  std::chrono::milliseconds limit_;
  pid_t pid_ = -1;
  int go_ = -1;
  int out_[2] = {-1, -1};
  bool stopped_ = false, reaped_ = false;
};

}  // namespace testing_support
