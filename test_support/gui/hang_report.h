#pragma once
// For the window tests' main: a test that runs on for four minutes (ctest
// stops it at five, with no word of where it was) has its name, the
// programs it started and, where gdb is installed, the stacks of its
// threads written to the standard error, once.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "core/base/spawn.h"

namespace testing_support {

class HangReport : public ::testing::EmptyTestEventListener {
 public:
  static void Install() {
    // gtest deletes its listeners as the program ends, while the watch goes
    // on: what the watch reads lives for the whole run.
    static Watched* watched = new Watched;
    ::testing::UnitTest::GetInstance()->listeners().Append(new HangReport(*watched));
    std::thread([] { Watch(*watched); }).detach();
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Watched {
    std::atomic<Clock::rep> started{0};
    std::atomic<const ::testing::TestInfo*> running{nullptr};
  };

  explicit HangReport(Watched& watched) : watched_(watched) {}
  void OnTestStart(const ::testing::TestInfo& info) override {
    watched_.started = Clock::now().time_since_epoch().count();
    watched_.running = &info;
  }
  void OnTestEnd(const ::testing::TestInfo&) override { watched_.running = nullptr; }

  static void Watch(const Watched& watched) {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const ::testing::TestInfo* info = watched.running;
      if (!info) continue;
      const auto ran = Clock::now() - Clock::time_point(Clock::duration(watched.started.load()));
      if (ran < std::chrono::minutes(4)) continue;
      Write(std::string(info->test_suite_name()) + "." + info->name());
      return;
    }
  }

  static void Write(const std::string& name) {
    ::fprintf(stderr, "\n%s has run for four minutes; its children:\n", name.c_str());
    const std::string self = std::to_string(::getpid());
    if (DIR* proc = ::opendir("/proc")) {
      while (dirent* e = ::readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string pid, comm, state, ppid;
        if (!(stat >> pid >> comm >> state >> ppid) || ppid != self) continue;
        std::ifstream cmd(std::string("/proc/") + e->d_name + "/cmdline");
        std::string line((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
        for (char& c : line)
          if (c == '\0') c = ' ';
        ::fprintf(stderr, "  %s %s\n", pid.c_str(), line.c_str());
      }
      ::closedir(proc);
    }
    ::fflush(stderr);
    if (::access("/usr/bin/gdb", X_OK) != 0) return;
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);  // where only a parent may trace
    spawner::Options options;
    options.out = spawner::FromFd(STDERR_FILENO);
    spawner::Run("/usr/bin/gdb", {"gdb", "-p", self, "-batch", "-nx", "-ex", "thread apply all bt 30"},
                 options);
  }

  Watched& watched_;
};

}  // namespace testing_support
