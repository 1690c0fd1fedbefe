#include "core/base/process_table.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/base/spawn.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class ProcessTableTest : public TempDirTest {
 protected:
  // A copy of sleep in the scratch folder, so the executable's path is ours.
  std::string Sleeper(const std::string& name) {
    const std::string path = fs::canonical(dir_).string() + "/" + name;
    fs::copy_file("/bin/sleep", path);
    return path;
  }
  // Starts it for long enough; ended and collected by TearDown.
  pid_t Start(const std::string& path) {
    const pid_t pid = spawner::Start(path, {path, "30"}, spawner::Quiet());
    if (pid > 0) children_.push_back(pid);
    return pid;
  }
  void TearDown() override {
    while (!children_.empty()) End(children_.back());
    TempDirTest::TearDown();
  }
  // Ends and collects the child (its id then free for the system to reuse).
  void End(pid_t pid) {
    ::kill(pid, SIGKILL);
    spawner::Wait(pid);
    children_.erase(std::find(children_.begin(), children_.end(), pid));
  }

  std::vector<pid_t> children_;
};

bool Listed(int pid) {
  const std::vector<int> ids = processes::Ids();
  return std::find(ids.begin(), ids.end(), pid) != ids.end();
}

TEST_F(ProcessTableTest, AChildIsListedWithItsExecutableAndOwnerUntilItEnds) {
  const std::string exe = Sleeper("dormilon");
  const pid_t pid = Start(exe);
  ASSERT_GT(pid, 0);

  const std::vector<int> ids = processes::Ids();
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_TRUE(Listed(pid));
  EXPECT_TRUE(Listed(::getpid()));
  const auto found = processes::ExecutableOf(pid);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, exe);
  EXPECT_FALSE(found->deleted);
  EXPECT_EQ(found->Link(), exe);
  EXPECT_EQ(processes::OwnerOf(pid), ::getuid());
  // This process too, as the system links it.
  EXPECT_EQ(processes::ExecutableOf(::getpid())->path, fs::read_symlink("/proc/self/exe").string());

  End(pid);  // gone once collected: nothing to tell about it
  EXPECT_FALSE(Listed(pid));
  EXPECT_FALSE(processes::ExecutableOf(pid));
  EXPECT_FALSE(processes::OwnerOf(pid));
}

TEST_F(ProcessTableTest, AnExecutableRemovedOrReplacedIsNamedWithoutTheSystemsMark) {
  struct Case {
    const char* name;
    bool replace;  // a new file renamed over it, as an update does; else removed
  };
  const Case cases[] = {{"borrado", false}, {"con espacio (viejo)", false}, {"sustituido", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string exe = Sleeper(c.name);
    const pid_t pid = Start(exe);
    ASSERT_GT(pid, 0);
    if (c.replace) {
      fs::copy_file("/bin/sleep", exe + ".nuevo");
      fs::rename(exe + ".nuevo", exe);
    } else {
      fs::remove(exe);
    }
    const auto found = processes::ExecutableOf(pid);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, exe);
    EXPECT_TRUE(found->deleted);
    EXPECT_EQ(found->Link(), exe + " (deleted)");
    EXPECT_EQ(processes::OwnerOf(pid), ::getuid());
    // The file that replaced it is another executable at the same path.
    if (c.replace) {
      const pid_t fresh = Start(exe);
      ASSERT_GT(fresh, 0);
      EXPECT_NE(processes::ExecutableOf(fresh), found);
      EXPECT_EQ(processes::ExecutableOf(fresh)->path, exe);
    }
  }
}

}  // namespace
