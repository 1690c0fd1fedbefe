// Several operators share one suite folder: the locks, saves and checks of
// the file layer as another user meets them (a lock file someone else made,
// a sticky folder, the temporary of a private file), and the file that a
// lock reached through a link guards.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/base/posix_io.h"
#include "core/files/os_file.h"
#include "test_support/child_run.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::ChildRun;
using testing_support::kOtherGroup;
using testing_support::kOtherUser;
using testing_support::RunInChild;

namespace {

class SharedFolderTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make another user's files";
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
  void Folder(const std::string& rel, mode_t mode, uid_t uid = 0, gid_t gid = 0) {
    fs::create_directories(Path(rel));
    ASSERT_EQ(::chown(Path(rel).c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(Path(rel).c_str(), mode), 0);
  }
  void File(const std::string& rel, mode_t mode, uid_t uid = 0, gid_t gid = 0,
            const std::string& bytes = "x") {
    WriteBytes(Path(rel), bytes);
    ASSERT_EQ(::chown(Path(rel).c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(Path(rel).c_str(), mode), 0);
  }
  static std::string AsOtherUser(const std::function<std::string()>& step) {
    ChildRun how;
    how.asOtherUser = true;
    return RunInChild(step, how).value_or("never ended");
  }
};

// A user who may write a file takes its lock, though another user made the
// lock file: root or the first operator with the usual umask (0644), or
// root with a strict one for that user's own file.  The lock it takes
// excludes.
TEST_F(SharedFolderTest, ALockFileServesEveryUserWhoMayWriteTheFileItGuards) {
  Folder("abierta", 0777);
  File("abierta/Contadores.ini", 0666);
  File("abierta/Contadores.ini.lck", 0644, 0, 0, "");
  Folder("grupo", 02775, 0, kOtherGroup);
  File("grupo/Contadores.ini", 0664, 0, kOtherGroup);
  File("grupo/Contadores.ini.lck", 0644, 0, kOtherGroup, "");
  Folder("suya", 0777);
  File("suya/registro.cfg", 0600, kOtherUser, kOtherGroup);
  const mode_t umask = ::umask(077);
  {
    osfile::FileLock first(Path("suya/registro.cfg"));
    EXPECT_TRUE(first.locked());
  }
  ::umask(umask);
  for (const char* file : {"abierta/Contadores.ini", "grupo/Contadores.ini", "suya/registro.cfg"}) {
    SCOPED_TRACE(file);
    const std::string path = Path(file);
    EXPECT_EQ(AsOtherUser([&] {
                osfile::FileLock lock(path);
                if (!lock.locked()) return std::string(lock.busy() ? "busy" : "not locked");
                // Another open of the lock file cannot take it meanwhile.
                posix_io::UniqueFd other(::open((path + ".lck").c_str(), O_RDONLY | O_CLOEXEC));
                const bool excluded =
                    other && ::flock(other.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
                return std::string(excluded ? "locked" : "not exclusive");
              }),
              "locked");
  }
}

// In a sticky folder a file may be replaced by its owner, the folder's
// owner or root only, whatever its mode: the check made before a save
// answers as the save then fares.
TEST_F(SharedFolderTest, ReplaceableKnowsTheRuleOfStickyFolders) {
  Folder("pegajosa", 01777);
  File("pegajosa/de_root.tti", 0666);
  File("pegajosa/propio.tti", 0644, kOtherUser, kOtherGroup);
  Folder("pegajosa_propia", 01777, kOtherUser, kOtherGroup);
  File("pegajosa_propia/de_root.tti", 0666);
  Folder("abierta", 0777);
  File("abierta/de_root.tti", 0666);
  const struct {
    const char* file;
    bool asOther;
    const char* want;
  } cases[] = {
      {"pegajosa/de_root.tti", true, "Replaceable=no WriteAtomic=no"},
      {"pegajosa/propio.tti", true, "Replaceable=yes WriteAtomic=yes"},
      {"pegajosa_propia/de_root.tti", true, "Replaceable=yes WriteAtomic=yes"},
      {"abierta/de_root.tti", true, "Replaceable=yes WriteAtomic=yes"},
      {"pegajosa/propio.tti", false, "Replaceable=yes WriteAtomic=yes"},  // root
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.asOther ? " as another user" : " as root"));
    const std::string path = Path(c.file);
    auto step = [&] {
      const bool replaceable = osfile::Replaceable(path);
      const bool saved = osfile::WriteAtomic(path, "nuevo");
      return std::string("Replaceable=") + (replaceable ? "yes" : "no") +
             " WriteAtomic=" + (saved ? "yes" : "no");
    };
    EXPECT_EQ(c.asOther ? AsOtherUser(step) : step(), c.want);
  }
  EXPECT_EQ(ReadBytes(Path("pegajosa/de_root.tti")), "x");
}

// A save's temporary file never has more rights than the file it becomes:
// another user who opens whatever appears in the folder, as fast as it
// can, opens none of the temporaries of a private file (mode 0600), nor
// a private file being made.
TEST_F(SharedFolderTest, NoOtherUserOpensTheTemporaryOfAPrivateFile) {
  constexpr int kSaves = 200;
  Folder("datos", 0755);
  Folder("avisos", 0777);
  const std::string dir = Path("datos"), file = dir + "/usuarios.dat", made = dir + "/nuevo.dat";
  const std::string ready = Path("avisos/listo"), done = Path("avisos/fin");
  File("datos/usuarios.dat", 0600, 0, 0, "viejo");
  std::optional<std::string> opened;
  std::thread watcher([&] {
    ChildRun how;
    how.asOtherUser = true;
    opened = RunInChild(
        [&] {
          WriteBytes(ready, "");
          size_t n = 0;
          while (::access(done.c_str(), F_OK) != 0) {
            posix_io::DirHandle d(dir.c_str());
            while (struct dirent* e = d ? d.Next() : nullptr) {
              const std::string name = e->d_name;
              if (name == "." || name == "..") continue;
              posix_io::UniqueFd fd(::open((dir + "/" + name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
              if (fd) ++n;
            }
          }
          return std::to_string(n) + " opened";
        },
        how);
  });
  for (int i = 0; i < 5000 && ::access(ready.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  for (int i = 0; i < kSaves; ++i) {
    EXPECT_TRUE(osfile::WriteAtomic(file, "clave " + std::to_string(i)));
    if (i % 4 == 0) {
      ::unlink(made.c_str());
      EXPECT_TRUE(osfile::WriteAtomic(made, "clave", 0600));
    }
  }
  WriteBytes(done, "");
  watcher.join();
  EXPECT_EQ(opened.value_or("never ended"), "0 opened");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

class LockedFileTest : public TempDirTest {};

// The lock of a file reached through a link guards the file that the link
// named when the lock was taken; pointed elsewhere meanwhile, the holder
// still reads and writes that file, and the other is left alone.
TEST_F(LockedFileTest, TheHolderOfALockKeepsTheFileTheLinkNamedWhenItWasTaken) {
  // The link on the file itself, or on the folder on the way to it, is
  // pointed at another counter while the lock is held.
  const struct {
    const char* how;
    const char* link;
    const char* to1;
    const char* to2;
    const char* path;
  } cases[] = {
      {"link to the file", "A/Contadores.ini", "../s1/Contadores.ini", "../s2/Contadores.ini",
       "A/Contadores.ini"},
      {"link to its folder", "A", "s1", "s2", "A/Contadores.ini"},
      {"link to a folder above", "B", "A", "C", "B/s/Contadores.ini"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string base = Path(std::to_string(++n)) + "/";
    const auto In = [&](const std::string& rel) { return base + rel; };
    for (const char* d : {"A", "s1", "s2", "A/s", "C/s"}) fs::create_directories(In(d));
    const bool above = std::string(c.link) == "B";
    const std::string one = above ? "A/s/Contadores.ini" : "s1/Contadores.ini";
    const std::string two = above ? "C/s/Contadores.ini" : "s2/Contadores.ini";
    WriteBytes(In(one), "uno");
    WriteBytes(In(two), "dos");
    if (std::string(c.link) == "A") fs::remove_all(In("A"));
    fs::create_symlink(c.to1, In(c.link));
    osfile::FileLock lock(In(c.path));
    ASSERT_TRUE(lock.locked());
    fs::remove(In(c.link));
    fs::create_symlink(c.to2, In(c.link));
    std::string content;
    EXPECT_EQ(lock.Read(content), osfile::ReadStatus::Ok);
    EXPECT_EQ(content, "uno");
    EXPECT_TRUE(lock.Save("uno nuevo"));
    EXPECT_EQ(ReadBytes(In(one)), "uno nuevo");
    EXPECT_EQ(ReadBytes(In(two)), "dos");
    EXPECT_TRUE(fs::is_symlink(In(c.link)));
    // The file locked is still the one that excludes: a taker that reaches
    // it by its own folder waits.
    EXPECT_TRUE(osfile::FileLock(In(one), 0).busy());
  }
}

}  // namespace
