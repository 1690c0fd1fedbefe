#include "core/base/spawn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/posix_io.h"
#include "test_support/temp_dir.h"
#include "test_support/wait.h"

namespace {

// Everything the child wrote to the pipe until it closed.
std::string ReadToEnd(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

// Runs the child with its output into a pipe; its output.
std::string OutputOf(const std::string& program, const std::vector<std::string>& argv,
                     spawner::Options o = {}) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return "<no pipe>";
  posix_io::UniqueFd rd(p[0]), wr(p[1]);
  o.out = spawner::FromFd(wr.get());
  const pid_t pid = spawner::Start(program, argv, o);
  wr.reset();
  if (pid < 0) return "<not started>";
  std::string out = ReadToEnd(rd.get());
  spawner::Wait(pid);
  return out;
}

class SpawnTest : public TempDirTest {};

TEST_F(SpawnTest, RunTellsAZeroExitFromAnyOther) {
  struct Case {
    std::string script;
    bool ok;
    int status;
  };
  const Case cases[] = {{"exit 0", true, 0}, {"exit 3", false, 3}, {"kill -TERM $$", false, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(spawner::Run("/bin/sh", {"sh", "-c", c.script}), c.ok);
    const pid_t pid = spawner::Start("/bin/sh", {"sh", "-c", c.script});
    ASSERT_GT(pid, 0);
    const int status = spawner::Wait(pid);
    if (c.status >= 0) {
      EXPECT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), c.status);
    } else {
      EXPECT_TRUE(WIFSIGNALED(status));
    }
    EXPECT_EQ(spawner::Wait(pid), -1);  // already collected
    EXPECT_EQ(errno, ECHILD);
  }
}

TEST_F(SpawnTest, ArgumentsGoAsTheyAreWithNoShell) {
  EXPECT_EQ(OutputOf("/bin/sh", {"sh", "-c", "printf '[%s]' \"$@\"", "zero", "a b", "$HOME", "*", ""}),
            "[a b][$HOME][*][]");
  // Without arguments the program is its own argv[0].
  EXPECT_EQ(OutputOf("/bin/echo", {}), "\n");
}

TEST_F(SpawnTest, StreamsAndWorkingFolder) {
  // Null: nothing reaches our pipe.
  spawner::Options quiet;
  quiet.err = spawner::DevNull();
  EXPECT_EQ(OutputOf("/bin/sh", {"sh", "-c", "echo out; echo err >&2"}, quiet), "out\n");
  // Standard input from a file of ours, and from /dev/null.
  std::ofstream(Path("in.txt")) << "línea\n";
  posix_io::UniqueFd in(::open(Path("in.txt").c_str(), O_RDONLY | O_CLOEXEC));
  spawner::Options fromFile;
  fromFile.in = spawner::FromFd(in.get());
  EXPECT_EQ(OutputOf("/bin/cat", {"cat"}, fromFile), "línea\n");
  spawner::Options fromNull;
  fromNull.in = spawner::DevNull();
  EXPECT_EQ(OutputOf("/bin/cat", {"cat"}, fromNull), "");
  spawner::Options inFolder;
  inFolder.workDir = Path("");
  EXPECT_EQ(OutputOf("/bin/pwd", {"pwd", "-P"}, inFolder), std::filesystem::canonical(dir_).string() + "\n");
  spawner::Options quietAll = spawner::Quiet();
  EXPECT_FALSE(spawner::Run("/bin/sh", {"sh", "-c", "read x; exit $?"}, quietAll));  // no input to read
}

TEST_F(SpawnTest, AProgramThatIsNotThereIsNotStarted) {
  errno = 0;
  EXPECT_EQ(spawner::Start(Path("none"), {"none"}), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(spawner::Start("", {}), -1);
  EXPECT_FALSE(spawner::Run(Path("none"), {}));
  // A bare name is a path unless it is to be looked for along PATH.
  Chdir();
  EXPECT_EQ(spawner::Start("sh", {"sh", "-c", "exit 0"}), -1);
  spawner::Options alongPath;
  alongPath.searchPath = true;
  EXPECT_TRUE(spawner::Run("sh", {"sh", "-c", "exit 0"}, alongPath));
}

// The child starts with every signal at its default and none blocked,
// whatever this process ignores or blocks.
TEST_F(SpawnTest, TheChildStartsWithDefaultSignals) {
  struct sigaction ignore {
  }, oldTerm{}, oldInt{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGTERM, &ignore, &oldTerm);
  ::sigaction(SIGINT, &ignore, &oldInt);
  sigset_t block, oldMask;
  ::sigemptyset(&block);
  ::sigaddset(&block, SIGUSR1);
  ::sigaddset(&block, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &block, &oldMask);
  const std::string status = OutputOf("/bin/cat", {"cat", "/proc/self/status"});
  ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  ::sigaction(SIGTERM, &oldTerm, nullptr);
  ::sigaction(SIGINT, &oldInt, nullptr);
  auto field = [&](const std::string& name) {
    const size_t at = status.find("\n" + name + ":\t");
    if (at == std::string::npos) return std::string("<none>");
    const size_t from = at + name.size() + 3;
    return status.substr(from, status.find('\n', from) - from);
  };
  EXPECT_EQ(field("SigBlk"), "0000000000000000");
  // The C library keeps its own two real-time signals (32, 33) as it wants
  // them; every ordinary signal is at its default.
  const unsigned long long ignored = std::stoull(field("SigIgn"), nullptr, 16);
  EXPECT_EQ(ignored & 0x7fffffffULL, 0u) << field("SigIgn");
}

TEST_F(SpawnTest, ReapLaterLeavesNoZombie) {
  const pid_t pid = spawner::Start("/bin/sh", {"sh", "-c", "exit 0"});
  ASSERT_GT(pid, 0);
  spawner::ReapLater(pid);
  // Once collected the id is no child of ours any more.
  EXPECT_TRUE(testing_support::WaitUntil([&] { return ::kill(pid, 0) != 0 && errno == ESRCH; },
                                         std::chrono::seconds(30)));
  spawner::ReapLater(0);  // no child: nothing to collect
  spawner::ReapLater(-1);
}

}  // namespace
