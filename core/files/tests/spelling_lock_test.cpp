// The lock of a file in any of its spellings: "Nueño.ini", "NUEÑO.INI"
// and the Windows-1252 bytes "Nue\xF1o.ini" name one file of a folder,
// whether it exists yet or not, so their locks exclude each other (the
// second waits, for a bounded time) and their saves land in one file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "test_support/child_run.h"
#include "test_support/child_step.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::ChildRun;
using testing_support::RunInChild;

namespace {

const std::string kUtf8 = "Nue\xC3\xB1o.ini";       // "Nueño.ini"
const std::string kUtf8Upper = "NUE\xC3\x91O.INI";  // "NUEÑO.INI"
const std::string kAnsi = "Nue\xF1o.ini";           // "Nueño.ini" in Windows-1252 bytes
// A name of 240 bytes "ñ" and ".ini", whose spelling in UTF-8 is twice as
// long as a name may be.
const std::string kLong = std::string(240, '\xF1') + ".ini";
const std::string kLongUtf8Upper = [] {
  std::string s;
  for (int i = 0; i < 240; ++i) s += "\xC3\x91";
  return s + ".INI";
}();
const std::string kOmega =
    "\xCE\xA9"
    "abc.ini";  // "Ωabc.ini", spelled "?abc.ini"

std::string Yes(bool b) { return b ? "yes" : "no"; }

// A path as the lock is given it: a suite text, or a native path as spelt.
struct Spelling {
  std::string path;
  osfile::PathForm form;
};

// The data files of a folder (lock files left out) and their bytes.
std::map<std::string, std::string> DataFiles(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".lck")) continue;
    out[name] = fs::is_symlink(e.symlink_status()) ? "-> " + fs::read_symlink(e.path()).string()
                                                   : ReadBytes(e.path().string());
  }
  return out;
}

class SpellingLockTest : public TempDirTest {
 protected:
  // The four spellings of one new name in the folder: two suite texts of
  // other cases, the Windows-1252 bytes and UTF-8 of another case.
  std::vector<Spelling> Spellings(const std::string& dir) const {
    return {{W(Path(dir) + "/Nueño.ini"), osfile::PathForm::Suite},
            {W(Path(dir) + "/NUEÑO.INI"), osfile::PathForm::Suite},
            {Path(dir) + "/" + kAnsi, osfile::PathForm::Native},
            {Path(dir) + "/nue\xC3\xB1o.INI", osfile::PathForm::Native}};
  }
};

}  // namespace

// Four programs take the lock of a file not made yet, each by its own
// spelling, all at once, and each adds a line to it 25 times: the folder
// ends with one file that holds all 100 lines.
TEST_F(SpellingLockTest, TwinSpellingsOfANewFileLockedAtOnceSaveOneFile) {
  fs::create_directories(Path("d"));
  const std::vector<Spelling> spellings = Spellings("d");
  constexpr int kRounds = 25;
  const std::vector<int> status = testing_support::RunTogether(
      static_cast<int>(spellings.size()),
      [&](int k) {
        for (int r = 0; r < kRounds; ++r) {
          osfile::FileLock lock(spellings[static_cast<size_t>(k)].path, 60000,
                                spellings[static_cast<size_t>(k)].form);
          if (!lock.locked()) return 1;
          std::string text;
          const osfile::ReadStatus read = lock.Read(text);
          if (read == osfile::ReadStatus::Unreadable) return 2;
          if (!lock.Save(text + std::to_string(k) + ":" + std::to_string(r) + "\n")) return 3;
        }
        return 0;
      },
      std::chrono::seconds(240));
  EXPECT_EQ(status, std::vector<int>(spellings.size(), 0));
  const auto files = DataFiles(Path("d"));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ospath::SpellingKey(files.begin()->first), ospath::SpellingKey(kUtf8));
  std::multiset<std::string> lines;
  std::istringstream in(files.begin()->second);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  std::multiset<std::string> want;
  for (size_t k = 0; k < spellings.size(); ++k)
    for (int r = 0; r < kRounds; ++r) want.insert(std::to_string(k) + ":" + std::to_string(r));
  EXPECT_EQ(lines, want);
}

// A program killed while it holds the lock of a file not made yet leaves
// the lock of none of its spellings held.
TEST_F(SpellingLockTest, AKilledHolderLeavesNoSpellingLocked) {
  fs::create_directories(Path("d"));
  testing_support::StoppedHolder holder([&](const auto& held) {
    osfile::FileLock lock(W(Path("d") + "/Nueño.ini"));
    if (lock.locked()) held();
  });
  ASSERT_TRUE(holder.started());
  EXPECT_FALSE(osfile::FileLock(W(Path("d") + "/NUEÑO.INI"), 0).locked());
  holder.End();  // killed
  EXPECT_TRUE(osfile::FileLock(W(Path("d") + "/NUEÑO.INI"), 0).locked());
}

// A program that locks "NUEÑO.INI" while another holds "Nueño.ini", which
// is not made yet, waits; once the first has saved and let go, the second
// holds the file the first made, reads what it saved and saves after it.
// While the first holds it, a wait that runs out leaves the second busy.
TEST_F(SpellingLockTest, TheSecondLockerWaitsAndThenHoldsTheFileTheFirstMade) {
  fs::create_directories(Path("d"));
  std::optional<osfile::FileLock> first(std::in_place, W(Path("d") + "/Nueño.ini"));
  ASSERT_TRUE(first->locked());
  ChildRun quick;
  quick.limit = std::chrono::seconds(30);
  EXPECT_EQ(RunInChild(
                [&] {
                  osfile::FileLock lock(W(Path("d") + "/NUEÑO.INI"), 200);
                  return "locked=" + Yes(lock.locked()) + " busy=" + Yes(lock.busy());
                },
                quick)
                .value_or("never ended"),
            "locked=no busy=yes");

  testing_support::ChildStep second([&] {
    osfile::FileLock lock(W(Path("d") + "/NUEÑO.INI"), 60000);
    std::string text;
    const bool read = lock.Read(text) == osfile::ReadStatus::Ok;
    const bool saved = lock.Save(text + "de B\n");
    return "locked=" + Yes(lock.locked()) + " read=" + (read ? text : "no") + "saved=" + Yes(saved) +
           " file=" + fs::path(lock.native()).filename().string();
  });
  ASSERT_TRUE(second.started());
  // The second has the spelling's lock file open and waits on it: beside
  // the descriptor it got from this process with the fork, one of its own.
  EXPECT_TRUE(second.HoldsOpen(Path("d") + "/.NUE\xC3\x91O.INI.lck", 2));
  EXPECT_TRUE(first->Save("de A\n"));
  first.reset();
  EXPECT_EQ(second.Result().value_or("never ended"), "locked=yes read=de A\nsaved=yes file=" + kUtf8);
  EXPECT_EQ(DataFiles(Path("d")), (std::map<std::string, std::string>{{kUtf8, "de A\nde B\n"}}));
}

// Where the folder holds the file in one spelling, the lock of another
// spelling is that file's, and so is the save: a file of bytes, a UTF-8
// one of another case, a link of that spelling (whose file gets the
// bytes, the link staying).  A name the suite text cannot spell and its
// "?" spelling are two names, and so are two names each holding a byte
// Windows-1252 leaves unassigned or a "\".
TEST_F(SpellingLockTest, TheLockOfASpellingIsThatOfTheEntryThatHoldsIt) {
  struct Case {
    const char* label;
    std::vector<std::string> there;  // "name" or "name>link target"
    std::string lock;                // the name locked
    osfile::PathForm form;
    std::string locked;  // the file the lock holds, relative to the folder
    std::map<std::string, std::string> after;
  };
  const auto suite = osfile::PathForm::Suite;
  const auto native = osfile::PathForm::Native;
  const Case cases[] = {
      {"bytes, locked by a text of another case", {kAnsi}, W("NUEÑO.INI"), suite, kAnsi, {{kAnsi, "nuevo"}}},
      {"UTF-8 of another case, locked by the bytes",
       {kUtf8Upper},
       kAnsi,
       native,
       kUtf8Upper,
       {{kUtf8Upper, "nuevo"}}},
      {"a link of that spelling",
       {kUtf8 + ">../otra/real.ini"},
       kUtf8Upper,
       native,
       "../otra/real.ini",
       {{kUtf8, "-> ../otra/real.ini"}}},
      {"a literal ? beside the name it stands for",
       {kOmega},
       "?abc.ini",
       native,
       "?abc.ini",
       {{kOmega, "viejo"}, {"?abc.ini", "nuevo"}}},
      {"an unassigned byte in other cases",
       {"B\x81o.ini"},
       "B\x81O.INI",
       native,
       "B\x81O.INI",
       {{"B\x81o.ini", "viejo"}, {"B\x81O.INI", "nuevo"}}},
      {"a long name of bytes, locked in UTF-8 of another case",
       {kLong},
       kLongUtf8Upper,
       native,
       kLong,
       {{kLong, "nuevo"}}},
      {"a \\ in other cases",
       {"a\\b.ini"},
       "A\\B.INI",
       native,
       "A\\B.INI",
       {{"a\\b.ini", "viejo"}, {"A\\B.INI", "nuevo"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string dir = Path("c" + std::to_string(++n));
    fs::create_directories(dir);
    fs::create_directories(Path("otra"));
    WriteBytes(Path("otra/real.ini"), "viejo");
    for (const std::string& entry : c.there) {
      const size_t arrow = entry.find('>');
      if (arrow == std::string::npos) {
        WriteBytes(dir + "/" + entry, "viejo");
      } else {
        fs::create_symlink(entry.substr(arrow + 1), dir + "/" + entry.substr(0, arrow));
      }
    }
    const std::string path = c.form == suite ? W(dir) + "/" + c.lock : dir + "/" + c.lock;
    {
      osfile::FileLock lock(path, osfile::kLockWaitMs, c.form);
      ASSERT_TRUE(lock.locked());
      EXPECT_EQ(lock.native(), fs::weakly_canonical(dir + "/" + c.locked).string());
      EXPECT_TRUE(lock.Save("nuevo"));
    }
    EXPECT_EQ(DataFiles(dir), c.after);
    if (c.locked.starts_with("../")) {
      EXPECT_EQ(ReadBytes(Path("otra/real.ini")), "nuevo");
    }
  }
}

// Programs append a record each to a file of records not made yet, each
// by its own spelling, at once, time after time: each time one file holds
// every record.
TEST_F(SpellingLockTest, TwinSpellingsOfANewFileOfRecordsAppendToOneFile) {
  constexpr int kTimes = 30;
  int twins = 0;
  for (int t = 0; t < kTimes; ++t) {
    const std::string dir = Path("d" + std::to_string(t));
    fs::create_directories(dir);
    const std::string names[] = {W(dir + "/Nueño.rec"), W(dir + "/NUEÑO.REC"), W(dir + "/nueÑo.Rec"),
                                 W(dir + "/NUEño.rEC")};
    const std::vector<int> status = testing_support::RunTogether(
        4, [&](int k) { return osfile::AppendRecord(names[k], std::to_string(k) + "\n", '\n') ? 0 : 1; });
    EXPECT_EQ(status, (std::vector<int>{0, 0, 0, 0}));
    const auto files = DataFiles(dir);
    if (files.size() != 1) ++twins;
    size_t records = 0;
    for (const auto& [name, bytes] : files)
      records += static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    EXPECT_EQ(records, 4u);
  }
  EXPECT_EQ(twins, 0) << "of " << kTimes;
}

// What is planted as the spelling's lock file (a FIFO, a folder) fails the
// lock at once, not busy, and nothing is saved; another user in a folder
// he may not write, whose file and its lock file he may use, takes the
// lock without a spelling's lock file of his, and reads.
TEST_F(SpellingLockTest, APlantedSpellingLockFailsAtOnceAndAFolderOfOthersNeedsNone) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
    const std::string dir = Path(fifo ? "tubo" : "carpeta");
    WriteBytes(dir + "/Contadores.ini", "viejo");
    const std::string planted = dir + "/.CONTADORES.INI.lck";
    if (fifo) {
      ASSERT_EQ(::mkfifo(planted.c_str(), 0666), 0);
    } else {
      fs::create_directories(planted);
    }
    ChildRun how;
    how.limit = std::chrono::seconds(30);
    EXPECT_EQ(RunInChild(
                  [&] {
                    osfile::FileLock lock(dir + "/contadores.INI", 0);
                    return "locked=" + Yes(lock.locked()) + " busy=" + Yes(lock.busy()) +
                           " saved=" + Yes(lock.Save("nuevo"));
                  },
                  how)
                  .value_or("never ended"),
              "locked=no busy=no saved=no");
    EXPECT_EQ(ReadBytes(dir + "/Contadores.ini"), "viejo");
  }

  if (::geteuid() != 0) GTEST_SKIP() << "another user is needed";
  fs::permissions(dir_, static_cast<fs::perms>(0755));
  // Root made the spelling's lock file of a file not made yet, with the
  // usual umask, in a sticky folder: another user's lock of another
  // spelling takes it all the same, and his save makes the file.
  const std::string shared = Path("pegajosa");
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  const mode_t umask = ::umask(022);
  { EXPECT_TRUE(osfile::FileLock(W(shared + "/Nueño.ini")).locked()); }
  ::umask(umask);
  ChildRun asOther;
  asOther.limit = std::chrono::seconds(30);
  asOther.asOtherUser = true;
  EXPECT_EQ(RunInChild(
                [&] {
                  osfile::FileLock lock(W(shared + "/NUEÑO.INI"));
                  return "locked=" + Yes(lock.locked()) + " saved=" + Yes(lock.Save("suyo"));
                },
                asOther)
                .value_or("never ended"),
            "locked=yes saved=yes");
  EXPECT_EQ(DataFiles(shared), (std::map<std::string, std::string>{{kUtf8Upper, "suyo"}}));

  const std::string dir = Path("ajena");
  WriteBytes(dir + "/Contadores.ini", "de root");
  WriteBytes(dir + "/Contadores.ini.lck", "");
  ::chmod((dir + "/Contadores.ini").c_str(), 0666);
  ::chmod((dir + "/Contadores.ini.lck").c_str(), 0666);
  ::chmod(dir.c_str(), 0755);
  ChildRun how;
  how.limit = std::chrono::seconds(30);
  how.asOtherUser = true;
  EXPECT_EQ(RunInChild(
                [&] {
                  osfile::FileLock lock(dir + "/Contadores.ini");
                  std::string text;
                  const bool read = lock.Read(text) == osfile::ReadStatus::Ok;
                  return "locked=" + Yes(lock.locked()) + " read=" + (read ? text : "no");
                },
                how)
                .value_or("never ended"),
            "locked=yes read=de root");
}
