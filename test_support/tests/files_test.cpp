/*
 * Tests the helpers that other tests build on: file bytes and fixtures, an unwritable folder,
 * drive mapping, waiting, steps in child processes and the table of odd places. Those that touch
 * the disk work in the scratch folder of TempDirTest or DriveTest. The child process tests watch
 * from outside, through the returned text or the end of a pipe, and the odd places are checked
 * with stat against the kind each one claims.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "test_support/child_run.h"
#include "test_support/drives.h"
#include "test_support/file_bytes.h"
#include "test_support/odd_places.h"
#include "test_support/temp_dir.h"
#include "test_support/wait.h"

using FileBytesTest = TempDirTest;

TEST_F(FileBytesTest, WritesAndReadsEveryByteMakingTheFolders) {
  // The length is given because the text holds a zero byte: without the 8 the string would end
  // after "b".
  const std::string bytes("a\r\nb\0c\xF4\xFF", 8);
  WriteBytes(Path("uno/dos/f.bin"), bytes);
  EXPECT_EQ(ReadBytes(Path("uno/dos/f.bin")), bytes);
  // A shorter text over a longer one: the old tail must not remain.
  WriteBytes(Path("uno/dos/f.bin"), "x");
  EXPECT_EQ(ReadBytes(Path("uno/dos/f.bin")), "x");
  EXPECT_EQ(ReadBytes(Path("missing")), "");
}

TEST(FixtureFiles, AreReadFromTheTestFolder) {
  EXPECT_EQ(FixturePath("a.txt"), std::string(OSTREVO_FIXTURES) + "/a.txt");
  EXPECT_EQ(Fixture("a.txt"), "fixture\r\n");
}

TEST_F(FileBytesTest, UnwritableFolderHoldsWritesBackWhileItLives) {
  std::filesystem::create_directory(Path("ro"));
  {
    UnwritableFolder ro(Path("ro"));
    // The skip returns from the test, and the folder's destructor still runs, so TearDown can
    // remove it.
    if (!ro.made()) GTEST_SKIP() << "no way to make a folder unwritable here";
    WriteBytes(Path("ro/f"), "x");
    EXPECT_FALSE(std::filesystem::exists(Path("ro/f")));
  }
  WriteBytes(Path("ro/f"), "x");
  EXPECT_EQ(ReadBytes(Path("ro/f")), "x");
}

class DriveMapTest : public DriveTest {
  // Adds drive A on top of the mapping of C; being private does not matter, as the base class
  // reaches it through the virtual call.
  std::string ExtraDrives() const override { return "A=" + Path("floppy"); }
};

TEST_F(DriveMapTest, MapsTheScratchFolderAsC) {
  Make("Datos/x.ini", "k=v");
  EXPECT_EQ(ReadBytes(ospath::Native("C:\\Datos\\x.ini")), "k=v");
  EXPECT_EQ(ospath::Native("A:\\f"), Path("floppy") + "/f");
}

TEST(WaitUntil, ReturnsOnceTrueOrAtTheLimit) {
  int calls = 0;
  EXPECT_TRUE(testing_support::WaitUntil([&] { return ++calls >= 3; }, std::chrono::seconds(10)));
  // The third call is the first to give true, and the condition must not be asked again after
  // that.
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(testing_support::WaitUntil([] { return false; }, std::chrono::milliseconds(100)));
}

// A step in a child process: its text comes back; one that does not end
// by the limit, or ends by a signal, gives nothing; root runs it as the
// other user.  A stopped holder holds until it is ended.
TEST(RunInChild, GivesTheStepsTextOrNothingWhenItNeverEnds) {
  // More than the 65536 bytes a Linux pipe holds by default, so an answer sent through one has to
  // be read while the child is still writing.
  EXPECT_EQ(testing_support::RunInChild([] { return std::string(100000, 'x'); }).value_or(""),
            std::string(100000, 'x'));
  testing_support::ChildRun shortly;
  shortly.limit = std::chrono::milliseconds(300);
  EXPECT_FALSE(testing_support::RunInChild(
                   [] {
                     for (;;) ::pause();
                     // Never reached, but it gives the lambda its return type; without it the step
                     // would return void.
                     return std::string();
                   },
                   shortly)
                   .has_value());
  EXPECT_FALSE(testing_support::RunInChild([] {
                 ::raise(SIGKILL);
                 return std::string("x");
               }).has_value());
  // Only root can switch to another user, so the check is left out for anyone else.
  if (::geteuid() == 0) {
    testing_support::ChildRun other;
    other.asOtherUser = true;
    EXPECT_EQ(testing_support::RunInChild([] { return std::to_string(::geteuid()); }, other).value_or(""),
              std::to_string(testing_support::kOtherUser));
  }
  // The pipe shows whether the holder lives: its read end reports the end only when the last copy
  // of the write end is closed.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    testing_support::StoppedHolder holder([&](const auto& held) {
      ::close(fds[0]);
      held();
    });
    ASSERT_TRUE(holder.started());
    ::close(fds[1]);
    struct pollfd p {
      fds[0], POLLIN, 0
    };
    // 0 means the 200 ms passed without an event; a closed write end would give POLLHUP, which
    // poll reports without being asked.
    EXPECT_EQ(::poll(&p, 1, 200), 0) << "the holder's end of the pipe is still open";
  }
  char c;
  EXPECT_EQ(::read(fds[0], &c, 1), 0) << "ended with the object";
  ::close(fds[0]);
}

using OddPlacesTest = TempDirTest;

// The table makes what each place says: the file named through the suite
// folder leads to the kind the place is of, and the suite folder's text is
// one Windows-1252 spells.
TEST_F(OddPlacesTest, EachPlaceIsWhatItSays) {
  using testing_support::OddKind;
  // With "" the odd thing stands at f.ini itself; with "f.ini.lck" it stands at that name beside
  // it, and f.ini keeps its text. Each round has a folder of its own, "a" or "b".
  for (const std::string plantAt : {"", "f.ini.lck"}) {
    const auto places =
        testing_support::MakeOddPlaces(Path(plantAt.empty() ? "a" : "b"), {"f.ini", "k=v\r\n", plantAt});
    // Keeps the loop from passing on an empty or shortened table.
    EXPECT_GE(places.size(), 14u);
    for (const auto& p : places) {
      SCOPED_TRACE(p.label + " " + plantAt);
      EXPECT_EQ(ospath::Native(p.suiteFolder), p.folder);
      const std::string odd = plantAt.empty() ? p.file : p.folder + "/" + plantAt;
      struct stat st {};
      // stat follows links, which is why a link to a fifo is checked together with a fifo.
      const bool there = ::stat(odd.c_str(), &st) == 0;
      switch (p.kind) {
        case OddKind::Fifo:
        case OddKind::LinkToFifo:
          EXPECT_TRUE(there && S_ISFIFO(st.st_mode));
          break;
        case OddKind::Device:
          EXPECT_TRUE(there && S_ISCHR(st.st_mode));
          break;
        case OddKind::Socket:
          EXPECT_TRUE(there && S_ISSOCK(st.st_mode));
          break;
        case OddKind::FolderForFile:
          EXPECT_TRUE(there && S_ISDIR(st.st_mode));
          break;
        default:
          if (testing_support::IsFolderKind(p.kind)) {
            // For these kinds the oddity is in the folder, so the file is found there, but nothing
            // is planted at the second name.
            EXPECT_EQ(there, plantAt.empty());
          } else {
            EXPECT_TRUE(there && S_ISREG(st.st_mode));
          }
          break;
      }
      if (p.outcome == testing_support::OddOutcome::RealFile || !plantAt.empty()) {
        EXPECT_EQ(ReadBytes(p.target), "k=v\r\n");
      }
      EXPECT_EQ(std::filesystem::canonical(p.folder).string(), p.realFolder);
      // A sibling is spelled as the real folder, in this case or another.
      if (!p.sibling.empty()) {
        // Compares the last components only, from the final slash on; a sibling path without a
        // slash would make substr throw.
        EXPECT_TRUE(win1252::EqualsNoCase(ospath::FromNative(p.sibling.substr(p.sibling.rfind('/'))),
                                          ospath::FromNative(p.realFolder.substr(p.realFolder.rfind('/')))));
      }
      // Two readings with nothing done between them must agree, or a comparison before and after a
      // step would prove nothing.
      EXPECT_EQ(testing_support::PlantedState(p), testing_support::PlantedState(p));
    }
  }
}
