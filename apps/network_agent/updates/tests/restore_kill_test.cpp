// A restore killed (SIGKILL, in a real child process) at every step of its
// placing and at random moments over the whole of it, then the start's
// recovery killed the same way, then later starts; the suite folder copied
// away and back, or its file system attached again under another device
// number, between the kill and the start.  Every run ends with the folder
// wholly old or wholly new byte for byte, what Quorvin.ini reads (itself,
// or through a chain of links whose middle one the archive brings) with
// this installation's fingerprints, nothing left aside, the folder's mark free,
// and what the start says true to what it finds.
#include "apps/network_agent/updates/tests/restore_kill.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "apps/network_agent/updates/restore_place.h"
#include "core/base/posix_io.h"
#include "test_support/child_run.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using restore_kill::AsideFolders;
using restore_kill::Broken;
using restore_kill::Contents;
using restore_kill::MakeRestore;
using restore_kill::Point;
using restore_kill::StartTwice;
using updates::PlaceStep;
using Kind = updates::RecoveredRestore::Kind;

bool Recover(const std::string& suite) {
  updates::RecoverRestores(suite);
  return true;
}

class RestoreKillTest : public TempDirTest {
 protected:
  // The suite folder as it was before the restore, anew.
  void Reset(const std::string& suite, const restore_kill::Restore& r) {
    restore_kill::Recreate(suite, r.before);
  }
};

// The restores the kills are tried on: Quorvin.ini itself restored, and
// the middle link of the chain that Quorvin.ini is.
struct Made {
  const char* why;
  restore_kill::Restore (*make)(const std::string& suite, const std::string& work, int count);
  int count;
};
constexpr Made kQuorvinIni = {"Quorvin.ini", restore_kill::MakeRestore, 0};
constexpr Made kChainMiddle = {"the middle link of Quorvin.ini's chain", restore_kill::MakeChainRestore, 0};

TEST_F(RestoreKillTest, EveryStepOfThePlacingKilledThenTheStart) {
  int n = 0;
  for (const Made& m :
       {Made{kQuorvinIni.why, kQuorvinIni.make, 5}, Made{kQuorvinIni.why, kQuorvinIni.make, 1000},
        Made{kChainMiddle.why, kChainMiddle.make, 5}}) {
    const int count = m.count;
    SCOPED_TRACE(std::string(m.why) + ", " + std::to_string(count));
    const std::string suite = Path("suite" + std::to_string(++n));
    const restore_kill::Restore r = m.make(suite, Path("work" + std::to_string(n)), count);
    const size_t last = r.files - 1, half = r.files / 2;
    const struct {
      const char* why;
      Point pause;
      std::optional<Point> fail;
    } cases[] = {
        {"before its journal", {PlaceStep::WritingJournal}, {}},
        {"every old file aside", {PlaceStep::KeptAside}, {}},
        {"before the first move", {PlaceStep::Moving, 0}, {}},
        {"after the first move", {PlaceStep::Moving, 1}, {}},
        {"half-way", {PlaceStep::Moving, half}, {}},
        {"before the last move", {PlaceStep::Moving, last}, {}},
        {"every file placed", {PlaceStep::AllPlaced}, {}},
        {"while its aside folder goes", {PlaceStep::Cleaning}, {}},
        {"a move failed, before putting back", {PlaceStep::Undoing}, Point{PlaceStep::Moving, half}},
        {"putting back the last placed", {PlaceStep::PuttingBack, half - 1}, Point{PlaceStep::Moving, half}},
        {"putting back the first", {PlaceStep::PuttingBack, 0}, Point{PlaceStep::Moving, half}},
        {"put back, its aside folder going", {PlaceStep::Cleaning}, Point{PlaceStep::Moving, half}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      Reset(suite, r);
      ASSERT_TRUE(restore_kill::RestoreKilledAt(r, suite, c.pause, c.fail));
      EXPECT_EQ(StartTwice(suite, r), "");
    }
  }
}

TEST_F(RestoreKillTest, TheRestoreKilledAtRandomThenTheStart) {
  std::mt19937 random(20261217);
  int n = 0;
  const struct {
    Made made;
    int kills;
  } runs[] = {{{kQuorvinIni.why, kQuorvinIni.make, 5}, 60},
              {{kQuorvinIni.why, kQuorvinIni.make, 300}, 25},
              {{kQuorvinIni.why, kQuorvinIni.make, 1000}, 8},
              {{kChainMiddle.why, kChainMiddle.make, 5}, 40}};
  for (const auto& [m, kills] : runs) {
    const int count = m.count;
    SCOPED_TRACE(std::string(m.why) + ", " + std::to_string(count));
    const std::string suite = Path("suite" + std::to_string(++n));
    const restore_kill::Restore r = m.make(suite, Path("work" + std::to_string(n)), count);
    const auto run = [&] { return restore_kill::RunRestore(r.archive, suite); };
    // The kills fall within the quickest of a few whole runs, so that a
    // measured run slowed by a busy machine does not put most of them
    // after the restore's end.
    auto whole = std::chrono::microseconds::max();
    for (int m = 0; m < 3; ++m) {
      Reset(suite, r);
      whole = std::min(whole, restore_kill::TimeInChild(run));
      ASSERT_EQ(Contents(suite), r.after);
    }
    std::uniform_int_distribution<long> at(0, whole.count());
    int killed = 0;
    for (int k = 0; k < kills; ++k) {
      Reset(suite, r);
      const std::chrono::microseconds after(at(random));
      SCOPED_TRACE(after.count());
      killed += restore_kill::KilledAfter(run, after);
      ASSERT_EQ(StartTwice(suite, r), "");
    }
    // Many kills fall inside the restore (some after it, on a busy
    // machine that ran the measured one slower).
    EXPECT_GT(killed, kills / 4);
  }
}

// A restore killed half-way (the start finishes it), killed half-way with
// a file still to place lost (the start puts back), or with a file still
// to place edited by the user (the start puts back, and keeps the edit).
struct CutShort {
  const char* why;
  bool lose;
  bool edit = false;
};
constexpr CutShort kCuts[] = {{"to be finished", false},
                              {"to be put back", true},
                              {"a file still to place edited: to be put back", false, true}};

void CutHalfWay(const restore_kill::Restore& r, const std::string& suite, const CutShort& cut) {
  ASSERT_TRUE(restore_kill::RestoreKilledAt(r, suite, {PlaceStep::Moving, r.files / 2}));
  const auto asides = AsideFolders(suite);
  ASSERT_EQ(asides.size(), 1u);
  if (cut.lose) {
    ASSERT_TRUE(restore_kill::LoseTheLastFileToPlace(asides[0]));
  }
  if (cut.edit) WriteBytes(suite + "/" + restore_kill::Brought(r).back(), "editado a mano");
}

// The restore as the start must leave it after such a cut: wholly new, or
// wholly old but for the file the user edited.
restore_kill::Restore Wanted(const restore_kill::Restore& r, const CutShort& cut) {
  restore_kill::Restore w = r;
  if (cut.edit) w.before[restore_kill::Brought(r).back()] = "file:editado a mano";
  return w;
}

TEST_F(RestoreKillTest, EveryStepOfTheStartsRecoveryKilledThenASecondAndAThirdStart) {
  int n = 0;
  for (const Made& m :
       {Made{kQuorvinIni.why, kQuorvinIni.make, 1000}, Made{kChainMiddle.why, kChainMiddle.make, 50}}) {
    SCOPED_TRACE(m.why);
    const std::string suite = Path("suite" + std::to_string(++n));
    const restore_kill::Restore r = m.make(suite, Path("work" + std::to_string(n)), m.count);
    const size_t last = r.files - 1, half = r.files / 2;
    for (const CutShort& cut : kCuts) {
      SCOPED_TRACE(cut.why);
      const restore_kill::Restore wanted = Wanted(r, cut);
      std::vector<Point> points = {{PlaceStep::ReadingJournal}, {PlaceStep::Cleaning}};
      if (cut.lose || cut.edit) {
        for (const size_t i : {last, half, half - 1, size_t{1}, size_t{0}})
          points.push_back({PlaceStep::PuttingBack, i});
        points.push_back({PlaceStep::Undoing});
      } else {
        for (const size_t i : {size_t{0}, half - 1, half, half + 1, last})
          points.push_back({PlaceStep::Moving, i});
        points.push_back({PlaceStep::AllPlaced});
      }
      for (const Point& p : points) {
        SCOPED_TRACE(static_cast<int>(p.step) * 100000 + static_cast<int>(p.index));
        Reset(suite, r);
        CutHalfWay(r, suite, cut);
        {
          restore_kill::StoppedChild start([&] { return Recover(suite); }, p);
          ASSERT_TRUE(start.stopped());
          ASSERT_TRUE(start.Kill());
        }
        EXPECT_EQ(StartTwice(suite, wanted), "");
        EXPECT_EQ(Contents(suite), cut.lose || cut.edit ? wanted.before : wanted.after);
      }
    }
  }
}

TEST_F(RestoreKillTest, TheStartsRecoveryKilledAtRandomThenASecondAndAThirdStart) {
  std::mt19937 random(17122026);
  const std::string suite = Path("suite");
  const restore_kill::Restore r = MakeRestore(suite, Path("work"), 300);
  for (const CutShort& cut : kCuts) {
    SCOPED_TRACE(cut.why);
    const restore_kill::Restore wanted = Wanted(r, cut);
    Reset(suite, r);
    CutHalfWay(r, suite, cut);
    const auto whole = restore_kill::TimeInChild([&] { return Recover(suite); });
    std::uniform_int_distribution<long> at(0, whole.count() * 11 / 10);
    for (int k = 0; k < 20; ++k) {
      Reset(suite, r);
      CutHalfWay(r, suite, cut);
      const std::chrono::microseconds after(at(random));
      SCOPED_TRACE(after.count());
      restore_kill::KilledAfter([&] { return Recover(suite); }, after);
      ASSERT_EQ(StartTwice(suite, wanted), "");
      EXPECT_EQ(Contents(suite), cut.lose || cut.edit ? wanted.before : wanted.after);
    }
  }
}

// cp -a, as someone who saves the folder and puts it back: every file gets
// a new inode.
bool CopyAwayAndBack(const std::string& dir, const std::string& elsewhere) {
  // The old folder is kept until the copy is back, so that the file system
  // cannot hand its freed inode numbers to the copy.
  const std::string gone = elsewhere + ".ido";
  const std::string copy = "cp -a '" + dir + "' '" + elsewhere + "' && mv '" + dir + "' '" + gone +
                           "' && cp -a '" + elsewhere + "' '" + dir + "' && rm -rf '" + elsewhere + "' '" +
                           gone + "'";
  return std::system(copy.c_str()) == 0;
}

TEST_F(RestoreKillTest, TheFolderCopiedAwayAndBackBetweenTheKillAndTheStart) {
  const std::string suite = Path("suite");
  const restore_kill::Restore r = MakeRestore(suite, Path("work"), 5);
  const struct {
    const char* why;
    Point pause;
    bool lose;
    bool killTheStart;
  } cases[] = {
      {"three files placed", {PlaceStep::Moving, 3}, false, false},
      {"half placed, a file to place lost", {PlaceStep::Moving, r.files / 2}, true, false},
      {"every old file aside", {PlaceStep::KeptAside}, false, false},
      {"the start killed half-way too", {PlaceStep::Moving, 3}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Reset(suite, r);
    ASSERT_TRUE(restore_kill::RestoreKilledAt(r, suite, c.pause));
    if (c.lose) {
      ASSERT_TRUE(restore_kill::LoseTheLastFileToPlace(AsideFolders(suite).at(0)));
    }
    const ino_t inode =
        fs::exists(suite + "/f00000.ini") ? posix_io::Lstat(suite + "/f00000.ini").st.st_ino : 0;
    if (c.killTheStart) {
      restore_kill::StoppedChild start([&] { return Recover(suite); }, {PlaceStep::Moving, r.files - 2});
      ASSERT_TRUE(start.stopped());
      ASSERT_TRUE(start.Kill());
    }
    ASSERT_TRUE(CopyAwayAndBack(suite, Path("copia")));
    EXPECT_NE(posix_io::Lstat(suite + "/f00000.ini").st.st_ino, inode);
    const auto found = updates::RecoverRestores(suite);
    EXPECT_EQ(Broken(suite, r, found), "");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, c.lose ? Kind::Undone : Kind::Finished);
    EXPECT_TRUE(updates::RecoverRestores(suite).empty());
  }
}

// A loop device attached to an image file, detached when it goes.
class Loop {
 public:
  explicit Loop(const std::string& image) {
    const posix_io::UniqueFd control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
    const posix_io::UniqueFd file(::open(image.c_str(), O_RDWR | O_CLOEXEC));
    for (int tries = 0; control && file && tries < 20; ++tries) {
      const int n = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
      if (n < 0) return;
      device_ = "/dev/loop" + std::to_string(n);
      fd_ = posix_io::UniqueFd(::open(device_.c_str(), O_RDWR | O_CLOEXEC));
      if (fd_ && ::ioctl(fd_.get(), LOOP_SET_FD, file.get()) == 0) return;
      fd_ = posix_io::UniqueFd();
    }
    device_.clear();
  }
  ~Loop() {
    if (fd_) ::ioctl(fd_.get(), LOOP_CLR_FD, 0);
  }
  const std::string& device() const { return device_; }

 private:
  std::string device_;
  posix_io::UniqueFd fd_;
};

TEST_F(RestoreKillTest, TheFoldersFileSystemAttachedAgainUnderAnotherDeviceNumber) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to attach a loop device and mount it";
  if (::access("/dev/loop-control", W_OK) != 0) GTEST_SKIP() << "no loop devices here (/dev/loop-control)";
  const char* mkfs = ::access("/usr/sbin/mkfs.ext4", X_OK) == 0 ? "/usr/sbin/mkfs.ext4" : "/sbin/mkfs.ext4";
  if (::access(mkfs, X_OK) != 0) GTEST_SKIP() << "no mkfs.ext4 here";
  const std::string image = Path("disco.img"), suite = Path("suite"), work = Path("work");
  {
    std::ofstream(image, std::ios::binary).close();
    fs::resize_file(image, 64 << 20);
  }
  ASSERT_EQ(std::system((std::string(mkfs) + " -q -F '" + image + "' >/dev/null 2>&1").c_str()), 0);
  fs::create_directories(suite);
  // Mounted in a mount namespace of its own, gone with the child.
  const std::optional<std::string> said = testing_support::RunInChild(
      [&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
          return "skip: no mount namespace";
        std::string broken;
        std::optional<Loop> first(image);
        if (first->device().empty() ||
            ::mount(first->device().c_str(), suite.c_str(), "ext4", 0, nullptr) != 0)
          return "skip: the image could not be mounted";
        const dev_t before = posix_io::Lstat(suite).st.st_dev;
        const restore_kill::Restore r = MakeRestore(suite + "/carpeta", work, 5);
        const std::string dir = suite + "/carpeta";
        if (!restore_kill::RestoreKilledAt(r, dir, {PlaceStep::Moving, 3})) broken += "not killed; ";
        ::sync();
        if (::umount(suite.c_str()) != 0) return "umount failed";
        // Attached again while the first is still attached: another number.
        const Loop second(image);
        first.reset();
        if (second.device().empty() ||
            ::mount(second.device().c_str(), suite.c_str(), "ext4", 0, nullptr) != 0)
          return "the image could not be mounted again";
        if (posix_io::Lstat(suite).st.st_dev == before) broken += "the same device number; ";
        const auto found = updates::RecoverRestores(dir);
        broken += Broken(dir, r, found);
        if (found.size() != 1 || found[0].kind != Kind::Finished) broken += "not finished; ";
        if (!updates::RecoverRestores(dir).empty()) broken += "found again; ";
        ::umount(suite.c_str());
        return broken;
      },
      {.limit = std::chrono::minutes(5)});
  ASSERT_TRUE(said.has_value());
  if (said->rfind("skip: ", 0) == 0) GTEST_SKIP() << *said;
  EXPECT_EQ(*said, "");
}

}  // namespace
