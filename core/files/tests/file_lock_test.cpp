// A lock's holder and the folder it took the lock in: a holder stopped while
// its folder is renamed and another put in its place; and a lock file that
// is no regular file, which is never opened for reading or writing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/posix_io.h"
#include "core/files/os_file.h"
#include "test_support/child_run.h"
#include "test_support/child_step.h"
#include "test_support/file_bytes.h"
#include "test_support/file_events.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::ChildRun;
using testing_support::RunInChild;
using testing_support::StoppedAndResumed;

namespace {

std::string Yes(bool b) { return b ? "yes" : "no"; }

std::string Err(int err) { return err == ESTALE ? "ESTALE" : err == ENOLCK ? "ENOLCK" : std::strerror(err); }

class FolderSwapTest : public TempDirTest {
 protected:
  // The operator's swap: the suite folder renamed, and another put in its
  // place, holding a counter of its own.
  void Swap() {
    fs::rename(Path("suite"), Path("suite.viejo"));
    WriteBytes(Path("suite/Contadores.ini"), "nuevo");
  }
  // Another program locks the file by the same path and saves it: the
  // lock is its own at once (another file), and so is the save.
  std::string Second(const std::string& path) {
    ChildRun how;
    how.limit = std::chrono::seconds(30);
    return RunInChild(
               [&] {
                 osfile::FileLock lock(path, 0);
                 return "locked=" + Yes(lock.locked()) + " saved=" + Yes(lock.Save("de B"));
               },
               how)
        .value_or("never ended");
  }
};

}  // namespace

// A holder stopped while it holds the lock (before its read, or between
// its read and its save), its folder renamed and another put in its place,
// then let go: the other folder's file is left to whoever locks it there,
// and the holder fails its read and its save (ESTALE), whether it goes
// through the lock or through the locked file's native path (as the INI
// engine does), so the other program's save stands and the renamed
// folder's file stays as it was.
TEST_F(FolderSwapTest, AHolderWhoseFolderWasSwappedReadsAndSavesNothing) {
  struct Case {
    const char* how;
    bool readFirst;  // it read the file before it was stopped
    bool byPath;     // it reads and saves by ReadNative / WriteAtomicNative of native()
  };
  const Case cases[] = {{"stopped before its read", false, false},
                        {"stopped between its read and its save", true, false},
                        {"by the locked file's path, stopped before its read", false, true},
                        {"by the locked file's path, stopped between read and save", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    fs::remove_all(Path("suite"));
    fs::remove_all(Path("suite.viejo"));
    WriteBytes(Path("suite/Contadores.ini"), "viejo");
    const std::string path = Path("suite/Contadores.ini");
    StoppedAndResumed holder([&](const auto& held) {
      osfile::FileLock lock(path);
      std::string out = "locked=" + Yes(lock.locked());
      std::string text;
      const auto read = [&] { return c.byPath ? osfile::ReadNative(lock.native(), text) : lock.Read(text); };
      if (c.readFirst) out += std::string(" read=") + (read() == osfile::ReadStatus::Ok ? text : "no");
      held();
      if (!c.readFirst) {
        const bool ok = read() == osfile::ReadStatus::Ok;
        out += " read=" + (ok ? text : "no " + Err(errno));
      }
      const bool saved = c.byPath ? osfile::WriteAtomicNative(lock.native(), "de A") : lock.Save("de A");
      out += " saved=" + (saved ? std::string("yes") : "no " + Err(errno));
      return out;
    });
    ASSERT_TRUE(holder.stopped());
    Swap();
    EXPECT_EQ(Second(path), "locked=yes saved=yes");
    const std::string want =
        c.readFirst ? "locked=yes read=viejo saved=no ESTALE" : "locked=yes read=no ESTALE saved=no ESTALE";
    EXPECT_EQ(holder.Resume().value_or("never ended"), want);
    EXPECT_EQ(ReadBytes(Path("suite/Contadores.ini")), "de B");
    EXPECT_EQ(ReadBytes(Path("suite.viejo/Contadores.ini")), "viejo");
    // No temporary file was left in either folder.
    for (const char* folder : {"suite", "suite.viejo"})
      for (const auto& e : fs::directory_iterator(Path(folder)))
        EXPECT_TRUE(e.path().filename() == "Contadores.ini" || e.path().filename() == "Contadores.ini.lck" ||
                    e.path().filename() == ".CONTADORES.INI.lck")
            << e.path();
  }
}

// A folder renamed and nothing put in its place: the holder saves nothing,
// and creates no folder or file where its folder stood.
TEST_F(FolderSwapTest, AHolderWhoseFolderWasRenamedAwaySavesNothing) {
  WriteBytes(Path("suite/Contadores.ini"), "viejo");
  osfile::FileLock lock(Path("suite/Contadores.ini"));
  ASSERT_TRUE(lock.locked());
  fs::rename(Path("suite"), Path("suite.viejo"));
  std::string text;
  EXPECT_EQ(lock.Read(text), osfile::ReadStatus::Unreadable);
  EXPECT_FALSE(lock.Save("de A"));
  EXPECT_EQ(errno, ESTALE);
  EXPECT_FALSE(fs::exists(Path("suite")));
  EXPECT_EQ(ReadBytes(Path("suite.viejo/Contadores.ini")), "viejo");
  // Renamed back, the lock guards its file again.
  fs::rename(Path("suite.viejo"), Path("suite"));
  EXPECT_TRUE(lock.Save("de A"));
  EXPECT_EQ(ReadBytes(Path("suite/Contadores.ini")), "de A");
}

// A taker that waits for the lock while the folder is swapped gets, once
// the lock of the old folder's file is let go, the lock of what the path
// reaches now (waiting for its holder), and saves there after it: the old
// folder's file is not touched.
TEST_F(FolderSwapTest, ATakerWaitingWhileTheFolderIsSwappedLocksTheNewFolder) {
  WriteBytes(Path("suite/Contadores.ini"), "viejo");
  const std::string path = Path("suite/Contadores.ini");
  std::optional<osfile::FileLock> first(std::in_place, path);
  ASSERT_TRUE(first->locked());
  testing_support::ChildStep taker([&] {
    osfile::FileLock lock(path);
    return "locked=" + Yes(lock.locked()) + " saved=" + Yes(lock.Save("de B"));
  });
  ASSERT_TRUE(taker.started());
  // The taker has the old folder's lock file of the name's spelling open
  // and waits on it: beside the descriptor it got from this process with
  // the fork, one of its own.
  EXPECT_TRUE(taker.HoldsOpen(Path("suite/.CONTADORES.INI.lck"), 2));
  Swap();
  // Another program holds the new folder's lock a while: the taker, once
  // it has the old folder's lock, waits for this one.
  std::optional<osfile::FileLock> third(std::in_place, path);
  ASSERT_TRUE(third->locked());
  first.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(third->Save("de C"));
  third.reset();
  EXPECT_EQ(taker.Result().value_or("never ended"), "locked=yes saved=yes");
  EXPECT_EQ(ReadBytes(Path("suite/Contadores.ini")), "de B");
  EXPECT_EQ(ReadBytes(Path("suite.viejo/Contadores.ini")), "viejo");
}

namespace {

class LockFileKindsTest : public TempDirTest {};

// A pseudo-terminal whose slave end nobody has opened yet: its master sees
// a hang-up once the slave has been opened and closed again, so a look at
// it tells whether anything opened the slave meanwhile.
class UnopenedTerminal {
 public:
  UnopenedTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (!master_ || ::grantpt(master_.get()) != 0 || ::unlockpt(master_.get()) != 0) {
      master_.reset();
      return;
    }
    char name[128];
    if (::ptsname_r(master_.get(), name, sizeof name) == 0) slave_ = name;
  }
  bool made() const { return master_.valid() && !slave_.empty(); }
  const std::string& slave() const { return slave_; }
  bool SlaveWasOpened() const {
    struct pollfd p {
      master_.get(), POLLIN, 0
    };
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
  }

 private:
  posix_io::UniqueFd master_;
  std::string slave_;
};

void MakeSocket(const std::string& path) {
  posix_io::UniqueFd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  struct sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  ASSERT_EQ(::bind(s.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
}

}  // namespace

// Whatever is planted as the lock file, or as the end of a link that is
// the lock file, is looked at before it is opened: a FIFO (whose writer
// open would fail and whose reading open would wait), a terminal (whose
// open acts on the line), a device, a socket and a folder are never opened
// at all (the file system sees no open of them, the terminal no hang-up),
// and the lock fails at once, not busy, with nothing saved.  A regular
// file, or a link to one, serves.  A link that leads nowhere is not
// followed to make a file at its end.
TEST_F(LockFileKindsTest, WhatIsNoRegularFileIsNeverOpenedAsALockFile) {
  UnopenedTerminal terminal;
  if (!terminal.made()) GTEST_SKIP() << "no pseudo-terminal can be made here";
  fs::create_directories(Path("aparte"));
  const std::string aside = Path("aparte") + "/";
  ASSERT_EQ(::mkfifo((aside + "tubo").c_str(), 0666), 0);
  MakeSocket(aside + "enchufe");
  fs::create_directories(aside + "carpeta");
  WriteBytes(aside + "normal", "");
  const bool device = ::mknod((aside + "nulo").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  struct Case {
    const char* plant;  // the name in "aparte", or a link's target
    bool link;
    const char* want;
  };
  const char* refused = "locked=no busy=no saved=no";
  std::vector<Case> cases = {
      {"tubo", false, refused},
      {"tubo", true, refused},
      {"enchufe", false, refused},
      {"enchufe", true, refused},
      {"carpeta", false, refused},
      {"carpeta", true, refused},
      {"terminal", true, refused},
      {"normal", false, "locked=yes busy=no saved=yes"},
      {"normal", true, "locked=yes busy=no saved=yes"},
      {"falta", true, "locked=no busy=no saved=no"},
  };
  if (device) {
    cases.push_back({"nulo", false, refused});
    cases.push_back({"nulo", true, refused});
  }
  int n = 0;
  for (const Case& c : cases) {
    const std::string plant = c.plant;
    SCOPED_TRACE(plant + (c.link ? " through a link" : ""));
    const std::string folder = Path("s" + std::to_string(++n));
    const std::string file = folder + "/Contadores.ini";
    WriteBytes(file, "viejo");
    const std::string target = plant == "terminal" ? terminal.slave() : aside + plant;
    if (c.link) {
      fs::create_symlink(target, file + ".lck");
    } else {
      fs::rename(target, file + ".lck");
    }
    const std::string at = c.link ? target : file + ".lck";
    FileEvents events(fs::path(at).parent_path().string());
    ASSERT_TRUE(events.Watching());
    ChildRun how;
    how.limit = std::chrono::seconds(30);
    EXPECT_EQ(RunInChild(
                  [&] {
                    osfile::FileLock lock(file, 0);
                    return "locked=" + Yes(lock.locked()) + " busy=" + Yes(lock.busy()) +
                           " saved=" + Yes(lock.Save("nuevo"));
                  },
                  how)
                  .value_or("never ended"),
              c.want);
    const std::string name = fs::path(at).filename().string();
    if (plant == "normal") {
      EXPECT_GT(events.Opens(name), 0) << "the lock file is opened to be locked";
      EXPECT_EQ(ReadBytes(file), "nuevo");
    } else {
      EXPECT_EQ(events.Opens(name), 0) << "opened before its type was checked";
      EXPECT_EQ(ReadBytes(file), "viejo");
    }
    if (plant == "falta") {
      EXPECT_FALSE(fs::exists(target));
    }
    if (!c.link) fs::rename(file + ".lck", target);  // back, for the link's case
  }
  EXPECT_FALSE(terminal.SlaveWasOpened());
}
