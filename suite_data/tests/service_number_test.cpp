#include "suite_data/service_number.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <thread>

#include "core/base/adds_error.h"
#include "core/files/shown_path.h"
#include "core/ini/cls_ini.h"
#include "suite_data/tests/suite_test_support.h"
#include "test_support/child_run.h"

using ModOstrevo::NextServiceNumber;

namespace {

class ServiceNumberTest : public SuiteFolderTest {
 protected:
  std::string Counters() { return Read(Path("Contadores.ini")); }
  void Stored(const std::string& prefix, const std::string& number, const std::string& section = "Servicio") {
    Write(Path("Contadores.ini"),
          "[" + section + "]\r\nUltimo Prefijo=" + prefix + "\r\nUltimo Numero=" + number + "\r\n");
  }
  std::string Take() {
    std::string base = root_;
    return NextServiceNumber(base);
  }
};

}  // namespace

TEST_F(ServiceNumberTest, FirstNumberCreatesTheFile) {
  EXPECT_EQ(Take(), Today() + "001");
  // A new file is laid out by the INI engine, which opens it with a blank line.
  EXPECT_EQ(Counters(), "\r\n[Servicio]\r\nUltimo Prefijo=" + Today() + "\r\nUltimo Numero=001\r\n");
  EXPECT_EQ(Take(), Today() + "002");
}

TEST_F(ServiceNumberTest, StoredCounters) {
  struct Case {
    std::string prefix, number, expected;
  } cases[] = {
      {"20000101", "057", "001"},  // another day, whatever its counter
      {"99991231", "057", "001"},  // a later day: the clock was set back
      {"19990101", "0", "001"},    // the defaults
      {Today(), "057", "058"},    {Today(), "7", "008"}, {Today(), " 41 ", "042"},
      {Today(), "997", "999"},  // 998 is the placeholder's shape: never handed out
  };
  for (const auto& c : cases) {
    Stored(c.prefix, c.number);
    EXPECT_EQ(Take(), Today() + c.expected) << c.prefix << " " << c.number;
    EXPECT_NE(Counters().find("Ultimo Numero=" + c.expected + "\r\n"), std::string::npos);
  }
}

TEST_F(ServiceNumberTest, NoNumberIsTakenOrSavedOnFailure) {
  struct Case {
    std::string number;
    AddsError::Kind kind;
  } cases[] = {
      {"999", AddsError::Kind::Overflow},  // the day's numbers are used up
      {"1000", AddsError::Kind::Overflow}, {"abc", AddsError::Kind::TypeMismatch},
      {"", AddsError::Kind::TypeMismatch}, {"12x", AddsError::Kind::TypeMismatch},
  };
  for (const auto& c : cases) {
    Stored(Today(), c.number);
    std::string before = Counters();
    try {
      Take();
      ADD_FAILURE() << "a number was taken after " << c.number;
    } catch (const AddsError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.number;
    }
    EXPECT_EQ(Counters(), before) << c.number;
  }
}

TEST_F(ServiceNumberTest, UnreadableOrUnwritableCountersFail) {
  std::filesystem::create_directories(dir_ / "Contadores.ini");  // a folder where the file should be
  EXPECT_THROW(Take(), AddsError);
  std::string missing = root_ + "no\\such\\folder\\";
  EXPECT_THROW(NextServiceNumber(missing), AddsError);
}

TEST_F(ServiceNumberTest, BaseFolderResolution) {
  std::string base = ospath::SuiteForm(dir_.string());  // no final "\"
  NextServiceNumber(base);
  EXPECT_EQ(base, root_);
  std::string empty;
  NextServiceNumber(empty);
  EXPECT_EQ(empty, ModOstrevo::BaseFolder);
  EXPECT_NE(Counters().find("Ultimo Numero=002"), std::string::npos);
}

TEST_F(ServiceNumberTest, CountersPerPendingFolder) {
  ModOstrevo::CountersPerDestination = true;
  std::string first = ModOstrevo::PendingFolder;
  EXPECT_EQ(Take(), Today() + "001");
  ModOstrevo::PendingFolder = "\\\\PC2\\Ostrevo\\Nuevos\\";
  EXPECT_EQ(Take(), Today() + "001");
  EXPECT_EQ(Take(), Today() + "002");
  ModOstrevo::PendingFolder = first;
  EXPECT_EQ(Take(), Today() + "002");
  clsINI ini;
  ini.ReadIniFile(Path("Contadores.ini"));
  std::string key = "Ultimo Numero";
  EXPECT_EQ(ini.ReadFrom("Servicio " + first, key, ""), "002");
  EXPECT_EQ(ini.ReadFrom("Servicio \\\\PC2\\Ostrevo\\Nuevos\\", key, ""), "002");
  EXPECT_EQ(ini.ReadFrom("Servicio", key, "none"), "none");
}

TEST_F(ServiceNumberTest, ConcurrentTakersNeverShareANumber) {
  constexpr int kThreads = 4, kEach = 25;
  std::vector<std::vector<std::string>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) got[t].push_back(Take());
    });
  for (auto& th : threads) th.join();
  std::set<std::string> all;
  for (const auto& g : got) all.insert(g.begin(), g.end());
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_NE(Counters().find("Ultimo Numero=100\r\n"), std::string::npos);
}

namespace {

// Takes `count` numbers from the base folder in a child process; their
// texts, one a line, come back through the pipe.
pid_t TakeInChild(const std::string& base, int count, int out) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  std::string numbers;
  for (int i = 0; i < count; ++i) {
    std::string b = base;
    try {
      numbers += NextServiceNumber(b) + "\n";
    } catch (const AddsError&) {
      numbers += "failed\n";
    }
  }
  size_t done = 0;
  while (done < numbers.size()) {
    const ssize_t n = ::write(out, numbers.data() + done, numbers.size() - done);
    if (n <= 0) ::_exit(1);
    done += static_cast<size_t>(n);
  }
  ::_exit(0);
}

}  // namespace

// Two base folders whose Contadores.ini are links to one shared file (not
// there yet: the first number creates it) count as one: programs taking
// numbers through either link at the same time never get the same number.
TEST_F(ServiceNumberTest, TakersThroughLinksToOneCountersFileNeverShareANumber) {
  constexpr int kEach = 150;
  std::filesystem::create_directories(dir_ / "comun");
  for (const char* base : {"A", "B"}) {
    std::filesystem::create_directories(dir_ / base);
    std::filesystem::create_symlink("../comun/Contadores.ini", dir_ / base / "Contadores.ini");
  }
  int pipes[2][2];
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(::pipe(pipes[k]), 0);
    kids[k] = TakeInChild(root_ + (k == 0 ? "A\\" : "B\\"), kEach, pipes[k][1]);
    ASSERT_GE(kids[k], 0);
    ::close(pipes[k][1]);
  }
  std::multiset<std::string> all;
  for (int k = 0; k < 2; ++k) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipes[k][0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(pipes[k][0]);
    int status = 0;
    ::waitpid(kids[k], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      all.insert(text.substr(start, end - start));
  }
  EXPECT_EQ(all.count("failed"), 0u);
  EXPECT_EQ(all.size(), 2u * kEach);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size()) << "numbers given twice";
  EXPECT_NE(Read(Path("comun/Contadores.ini")).find("Ultimo Numero=300\r\n"), std::string::npos);
  for (const char* base : {"A", "B"})
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / base / "Contadores.ini")) << base;
}

// A user who may write Contadores.ini takes numbers, though the lock file
// beside it is another user's of mode 0644 (the first operator's, made with
// the usual umask): in a folder everyone may write, and in a folder of the
// user's group whose files keep that group.
TEST_F(ServiceNumberTest, EveryUserWhoMayWriteTheCountersTakesNumbers) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make another user's files";
  namespace fs = std::filesystem;
  using testing_support::kOtherGroup;
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const struct {
    const char* folder;
    mode_t folderMode, fileMode;
    gid_t group;
  } cases[] = {{"todos", 0777, 0666, 0}, {"grupo", 02775, 0664, kOtherGroup}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = Path(c.folder);
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, c.group), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    Write(folder + "/Contadores.ini",
          "[Servicio]\r\nUltimo Prefijo=" + Today() + "\r\nUltimo Numero=040\r\n");
    ASSERT_EQ(::chmod((folder + "/Contadores.ini").c_str(), c.fileMode), 0);
    Write(folder + "/Contadores.ini.lck", "");
    ASSERT_EQ(::chmod((folder + "/Contadores.ini.lck").c_str(), 0644), 0);
    testing_support::ChildRun how;
    how.asOtherUser = true;
    const std::string base = root_ + c.folder + "\\";
    std::string want;
    for (int i = 41; i <= 45; ++i) want += Today() + "0" + std::to_string(i) + " ";
    EXPECT_EQ(testing_support::RunInChild(
                  [&] {
                    std::string out;
                    for (int i = 0; i < 5; ++i) {
                      std::string b = base;
                      try {
                        out += NextServiceNumber(b) + " ";
                      } catch (const AddsError& e) {
                        out += std::string(e.what()) + " ";
                      }
                    }
                    return out;
                  },
                  how)
                  .value_or("never ended"),
              want);
    EXPECT_NE(Read(folder + "/Contadores.ini").find("Ultimo Numero=045\r\n"), std::string::npos);
  }
}

// A program holds the counter's lock reached through a link, and the link
// is pointed at another base's file meanwhile: the holder takes its number
// from the very file it locked, and the other file is left to whoever
// locks it.
TEST_F(ServiceNumberTest, TheHolderOfTheLockTakesFromTheFileItLocked) {
  namespace fs = std::filesystem;
  for (const char* d : {"A", "s1", "s2"}) fs::create_directories(dir_ / d);
  Write(Path("s1/Contadores.ini"), "[Servicio]\r\nUltimo Prefijo=" + Today() + "\r\nUltimo Numero=005\r\n");
  Write(Path("s2/Contadores.ini"), "[Servicio]\r\nUltimo Prefijo=" + Today() + "\r\nUltimo Numero=020\r\n");
  fs::create_symlink("../s1/Contadores.ini", dir_ / "A" / "Contadores.ini");
  std::string base = root_ + "A\\";
  ModOstrevo::ServiceCounter counter(base);
  fs::remove(dir_ / "A" / "Contadores.ini");
  fs::create_symlink("../s2/Contadores.ini", dir_ / "A" / "Contadores.ini");
  EXPECT_EQ(counter.Next(), Today() + "006");
  EXPECT_EQ(counter.Next(), Today() + "007");
  EXPECT_NE(Read(Path("s1/Contadores.ini")).find("Ultimo Numero=007\r\n"), std::string::npos);
  EXPECT_NE(Read(Path("s2/Contadores.ini")).find("Ultimo Numero=020\r\n"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(dir_ / "A" / "Contadores.ini"));
}

// A program that holds the counter's lock and never lets it go (stopped)
// holds a taker up for a bounded time only: the taking then fails, and
// nothing is taken or saved.
TEST_F(ServiceNumberTest, ATakerWaitsForAStoppedHolderOfTheLockOnlySoLong) {
  Stored(Today(), "004");
  std::filesystem::create_directories(dir_ / "comun");
  std::filesystem::rename(dir_ / "Contadores.ini", dir_ / "comun" / "Contadores.ini");
  std::filesystem::create_symlink("comun/Contadores.ini", dir_ / "Contadores.ini");
  const std::string before = Read(Path("comun/Contadores.ini"));
  // Whoever holds the lock of the file the link names: here through the
  // file's own folder.
  testing_support::StoppedHolder holder([&](const auto& held) {
    std::string base = root_ + "comun\\";
    ModOstrevo::ServiceCounter counter(base);
    held();
  });
  ASSERT_TRUE(holder.started());
  bool taken = true;
  try {
    Take();
  } catch (const AddsError&) {
    taken = false;
  }
  holder.End();
  EXPECT_FALSE(taken);
  EXPECT_EQ(Read(Path("comun/Contadores.ini")), before);
  // Once the holder is gone, numbers are taken again.
  EXPECT_EQ(Take(), Today() + "005");
}

// Two takers in one suite folder: the first stopped while it holds the
// counter's lock, the folder renamed and a copy of it put in its place
// (as an operator swapping folders during upkeep), the second takes two
// numbers there.  Let go, the first gives no number with the lock it held
// (it says it could not read the counter) and then takes the next one of
// the folder that the path reaches now: no number is given twice, and the
// renamed folder's counter stays as it was.
TEST_F(ServiceNumberTest, ATakerWhoseFolderWasSwappedWhileItHeldTheLockGivesNoNumberTwice) {
  namespace fs = std::filesystem;
  const std::string counters = "[Servicio]\r\nUltimo Prefijo=" + Today() + "\r\nUltimo Numero=000\r\n";
  Write(Path("suite/Contadores.ini"), counters);
  const std::string base = root_ + "suite\\";
  const auto take = [&] {
    std::string b = base;
    try {
      return NextServiceNumber(b);
    } catch (const AddsError& e) {
      return std::string(e.what());
    }
  };
  testing_support::StoppedAndResumed first([&](const auto& held) {
    std::string out;
    {
      std::string b = base;
      ModOstrevo::ServiceCounter counter(b);
      held();
      try {
        out = counter.Next();
      } catch (const AddsError& e) {
        out = e.what();
      }
    }
    return out + " " + take();
  });
  ASSERT_TRUE(first.stopped());
  fs::rename(dir_ / "suite", dir_ / "suite.viejo");
  fs::create_directories(dir_ / "suite");
  fs::copy_file(dir_ / "suite.viejo" / "Contadores.ini", dir_ / "suite" / "Contadores.ini");
  testing_support::ChildRun how;
  how.limit = std::chrono::seconds(30);
  EXPECT_EQ(testing_support::RunInChild(
                [&] {
                  const std::string one = take();
                  return one + " " + take();
                },
                how)
                .value_or("never ended"),
            Today() + "001 " + Today() + "002");
  EXPECT_EQ(first.Resume().value_or("never ended"),
            "No se pudo leer " + ospath::ShownPath(base + "Contadores.ini") + ". " + Today() + "003");
  EXPECT_NE(Read(Path("suite/Contadores.ini")).find("Ultimo Numero=003\r\n"), std::string::npos);
  EXPECT_EQ(Read(Path("suite.viejo/Contadores.ini")), counters);
}
