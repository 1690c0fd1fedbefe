// Two programs that save one listed service file at the same moment (a
// price, a comment, an edit, the search's numbering), one of them killed at
// a random moment now and then: every save reported as done is in the
// file, the file stays whole, a number is given once, and the day folder
// holds no entry but the file (and, until the next save, the temporary of
// a save killed before its rename).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/files/os_path.h"
#include "core/ini/cls_ini.h"
#include "suite_data/service_file.h"
#include "suite_data/tests/suite_test_support.h"
#include "test_support/child_run.h"
#include "test_support/released_together.h"

using ModOstrevo::FoundFileStatus;
using ModOstrevo::FoundServiceFile;

namespace {

enum class Writer { Price, Comment, Edit, Numbering };

const char* WriterName(Writer w) {
  switch (w) {
    case Writer::Price:
      return "price";
    case Writer::Comment:
      return "comment";
    case Writer::Edit:
      return "edit";
    case Writer::Numbering:
      return "numbering";
  }
  return "?";
}

// Where the service file lies: the day folder as the search lists it (its
// suite text and the native path it resolved to), the entry listed, and the
// file that saves of it replace (the same, or what a link leads to).
struct Spot {
  std::string folder, nativeFolder, entry;
  std::string file;  // native path of the file saved
};

class ConcurrentSavesTest : public SuiteFolderTest {
 protected:
  void SetUp() override {
    SuiteFolderTest::SetUp();
    std::filesystem::create_directories(Path("Eventos/Historico/2011-12/25"));
  }

  Spot Plain() {
    const std::string native = Path("Eventos/Historico/2011-12/25");
    return {root_ + "Eventos\\Historico\\2011-12\\25", native, "s.tti", native + "/s.tti"};
  }

  static std::string Text(const std::string& number) {
    return "[Cliente]\r\nNombre=Aseguradora "
           "Norte\r\n[Vehiculo]\r\nPatente=1234-BCD\r\n[Servicio]\r\nNumero=" +
           number + "\r\n[Finalizado]\r\nPrecio Total=0\r\n[Facturacion]\r\nLote=7\r\n";
  }

  // The file's bytes by its native path, which a suite text may not spell.
  static std::string Bytes(const std::string& native) {
    std::string s;
    osfile::ReadNative(native, s);
    return s;
  }
  static void Put(const std::string& native, const std::string& bytes) {
    ASSERT_TRUE(osfile::WriteAtomicNative(native, bytes)) << native;
  }

  static ospath::Entry EntryOf(const Spot& at) {
    for (const ospath::Entry& e : ospath::ListFolder(at.nativeFolder))
      if (e.native == at.entry) return e;
    ADD_FAILURE() << at.entry << " not listed";
    return {};
  }

  // The step of one writer, in a child: "1" and its mark when it was
  // saved, "0" when refused.
  static std::string Run(Writer w, int k, const Spot& at, const FoundServiceFile& found) {
    FoundServiceFile file = found;
    const std::string mark = std::string(WriterName(w)) + std::to_string(k);
    switch (w) {
      case Writer::Price:
      case Writer::Edit: {
        // Read again just before the save, as the price and the edit do.
        FoundFileStatus status;
        ServiceRecord r = ModOstrevo::ReadFoundServiceFile(file, status);
        if (status != FoundFileStatus::Ok) return "0";
        if (w == Writer::Price)
          r.FinalPrecioTotal = mark;
        else
          r.Historico = mark;
        return ModOstrevo::WriteFoundServiceFile(file, r) == FoundFileStatus::Ok ? "1" + mark : "0";
      }
      case Writer::Comment:
        return ModOstrevo::FoundServiceComment(file, mark) == FoundFileStatus::Ok ? "1" + mark : "0";
      case Writer::Numbering: {
        ModOstrevo::ServiceScan scan;
        const ServiceRecord r =
            ModOstrevo::ReadListedServiceFile(at.folder, at.nativeFolder, EntryOf(at), scan);
        return r.Numero.ends_with("998") ? "0" : "1" + r.Numero;
      }
    }
    return "0";
  }

  // The users the two writers run as (0: the test's own), each with the
  // other user's group and umask 022, as two operators of one control room.
  uid_t users_[2] = {0, 0};
  std::string AsItsUser(int k, const std::function<std::string()>& step) const {
    const uid_t uid = users_[k];
    if (uid != 0) {
      ::umask(022);
      if (::setgroups(0, nullptr) != 0 ||
          ::setresgid(testing_support::kOtherGroup, testing_support::kOtherGroup,
                      testing_support::kOtherGroup) != 0 ||
          ::setresuid(uid, uid, uid) != 0)
        return "x";  // never a writer's answer: the round fails
    }
    return step();
  }

  // Rounds of the two writers released together at the file; in half of
  // them one is killed at a random moment of its step (or before or after
  // it: any moment will do).  `numbers` gathers the numbers given.
  void Rounds(const Writer (&pair)[2], int rounds, const Spot& at, std::mt19937& rng,
              std::set<std::string>& numbers) {
    const bool numbering = pair[0] == Writer::Numbering || pair[1] == Writer::Numbering;
    const std::string fileName = std::filesystem::path(at.file).filename();
    const std::string fileFolder = std::filesystem::path(at.file).parent_path();
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE(round);
      const std::string start = Text(numbering ? "" : "20111225007");
      Put(at.file, start);
      const FoundServiceFile found = ModOstrevo::FoundFileOf(at.folder, at.nativeFolder, EntryOf(at), start);
      const int killed = rng() % 2 ? static_cast<int>(rng() % 2) : -1;
      const unsigned pause = rng() % 3000;
      const std::vector<testing_support::ReleasedRun> runs = testing_support::RunReleasedTogether(
          {[&] { return AsItsUser(0, [&] { return Run(pair[0], 0, at, found); }); },
           [&] { return AsItsUser(1, [&] { return Run(pair[1], 1, at, found); }); }},
          [&](const std::vector<pid_t>& kids) {
            if (killed < 0) return;
            ::usleep(pause);
            ::kill(kids[static_cast<size_t>(killed)], SIGKILL);
          });
      for (int k = 0; k < 2; ++k) {
        const int status = runs[static_cast<size_t>(k)].status;
        if (k == killed) continue;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_NE(runs[static_cast<size_t>(k)].said, "x") << "could not become its user";
      }
      // The file is whole: every section and key that no writer touches.
      const std::string now = Bytes(at.file);
      for (const char* kept : {"[Cliente]\r\nNombre=Aseguradora Norte\r\n", "Patente=1234-BCD\r\n",
                               "[Facturacion]\r\nLote=7\r\n"})
        EXPECT_NE(now.find(kept), std::string::npos) << now;
      clsINI ini;
      ini.ReadIniText("s.tti", now, {});
      std::string numberKey = "Numero";
      const std::string stored = ini.ReadFrom("Servicio", numberKey, "");
      for (int k = 0; k < 2; ++k) {
        const std::string& said = runs[static_cast<size_t>(k)].said;
        if (said.empty() || said[0] != '1') continue;
        if (pair[k] == Writer::Numbering)
          EXPECT_EQ(stored, said.substr(1)) << now;
        else
          EXPECT_NE(now.find(said.substr(1)), std::string::npos) << said.substr(1) << " lost:\n" << now;
      }
      // A number is given once: never to the file of an earlier round.
      if (numbering && !stored.empty()) {
        EXPECT_TRUE(numbers.insert(stored).second) << stored;
      }
      // Nothing new in the day folder, nor beside the file but the
      // temporary of a save killed before its rename.
      for (const auto& e : std::filesystem::directory_iterator(at.nativeFolder)) {
        const std::string name = e.path().filename();
        EXPECT_TRUE(name == at.entry || name.starts_with("." + fileName + ".tmp")) << name;
      }
      for (const auto& e : std::filesystem::directory_iterator(fileFolder)) {
        const std::string name = e.path().filename();
        EXPECT_TRUE(name == fileName || name.starts_with("." + fileName + ".tmp")) << name;
      }
    }
  }

  // The next save removes what a killed one left.
  void SaveOnceMore(const Spot& at) {
    FoundServiceFile file = ModOstrevo::FoundFileOf(at.folder, at.nativeFolder, EntryOf(at), Bytes(at.file));
    ASSERT_EQ(ModOstrevo::FoundServiceComment(file, "final"), FoundFileStatus::Ok);
    for (const std::string& folder : {at.nativeFolder, std::filesystem::path(at.file).parent_path().string()})
      for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
  }
};

TEST_F(ConcurrentSavesTest, TwoWritersOfOneFileNeverLoseASave) {
  const Writer all[] = {Writer::Price, Writer::Comment, Writer::Edit, Writer::Numbering};
  const Spot at = Plain();
  std::mt19937 rng(12345);
  for (size_t a = 0; a < std::size(all); ++a) {
    for (size_t b = a; b < std::size(all); ++b) {
      SCOPED_TRACE(std::string(WriterName(all[a])) + " and " + WriterName(all[b]));
      // The day's numbers from the start for each pair: 999 of them.
      std::filesystem::remove(Path("Contadores.ini"));
      std::set<std::string> numbers;
      Rounds({all[a], all[b]}, 200, at, rng, numbers);
    }
  }
  SaveOnceMore(at);
}

// The same where the listed file is reached in odd ways: the exclusion
// does not hang on its name or its path.
TEST_F(ConcurrentSavesTest, OddPlacesOfTheFileExcludeAlike) {
  namespace fs = std::filesystem;
  const std::string day = Path("Eventos/Historico/2011-12/25");
  fs::create_directories(Path("otro"));
  fs::create_symlink("../../../otro", Path("Eventos/Historico/2011-12/26"));
  fs::create_symlink("../../../../otro/real.tti", day + "/enlace.tti");
  const std::string odd =
      "\xF1"
      "a\\b.tti";                                             // a byte no UTF-8 holds, and a "\"
  const std::string beyond = "\xE2\x82\xAC\xE4\xB8\xAD.tti";  // a letter of Windows-1252 and one outside it
  struct Case {
    const char* what;
    Spot at;
  } cases[] = {
      {"a link to the file",
       {root_ + "Eventos\\Historico\\2011-12\\25", day, "enlace.tti", Path("otro/real.tti")}},
      {"a day folder reached through a link",
       {root_ + "Eventos\\Historico\\2011-12\\26", Path("Eventos/Historico/2011-12/26"), "d.tti",
        Path("otro/d.tti")}},
      {"a name of a byte no UTF-8 holds, with a \"\\\"",
       {root_ + "Eventos\\Historico\\2011-12\\25", day, odd, day + "/" + odd}},
      {"a name outside Windows-1252",
       {root_ + "Eventos\\Historico\\2011-12\\25", day, beyond, day + "/" + beyond}},
  };
  std::mt19937 rng(54321);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<std::string> numbers;
    Rounds({Writer::Price, Writer::Comment}, 30, c.at, rng, numbers);
    Rounds({Writer::Edit, Writer::Numbering}, 30, c.at, rng, numbers);
    SaveOnceMore(c.at);
    fs::remove(c.at.nativeFolder + "/" + c.at.entry);
    fs::remove(c.at.file);
  }
}

// A save waits for another program's save of a service file (the lock
// that all of them take) and, while that one holds it stuck, is refused
// and saves nothing.
TEST_F(ConcurrentSavesTest, ASaveIsRefusedWhileAnotherProgramHoldsTheLockStuck) {
  const Spot at = Plain();
  const std::string start = Text("20111225007");
  Put(at.file, start);
  const FoundServiceFile found = ModOstrevo::FoundFileOf(at.folder, at.nativeFolder, EntryOf(at), start);
  const osfile::FileLock held(Path("Contadores.ini"));
  ASSERT_TRUE(held.locked());
  const auto runs =
      testing_support::RunReleasedTogether({[&] { return Run(Writer::Comment, 0, at, found); }});
  EXPECT_EQ(runs[0].said, "0");
  EXPECT_EQ(Bytes(at.file), start);
}

// Two operators, each their own user with the usual umask 022, saving one
// file of a day folder that their group shares (its files keep the group),
// and the lock's file made by the first of them (mode 0644, which the other
// may only read): they exclude each other as one user's two programs do.
TEST_F(ConcurrentSavesTest, TwoUsersOfASharedFolderExcludeEachOther) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run two other users";
  namespace fs = std::filesystem;
  using testing_support::kOtherGroup;
  using testing_support::kOtherUser;
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const Spot at = Plain();
  for (const std::string& folder : {dir_.string(), at.nativeFolder}) {
    ASSERT_EQ(::chown(folder.c_str(), 0, kOtherGroup), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
  }
  Write(Path("Contadores.ini"), "[Servicio]\r\n");
  ASSERT_EQ(::chown(Path("Contadores.ini").c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(Path("Contadores.ini").c_str(), 0664), 0);
  Write(Path("Contadores.ini.lck"), "");
  ASSERT_EQ(::chown(Path("Contadores.ini.lck").c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(Path("Contadores.ini.lck").c_str(), 0644), 0);
  Put(at.file, Text("20111225007"));
  ASSERT_EQ(::chown(at.file.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(at.file.c_str(), 0664), 0);
  users_[0] = kOtherUser;
  users_[1] = kOtherUser - 1;
  std::mt19937 rng(777);
  std::set<std::string> numbers;
  Rounds({Writer::Price, Writer::Comment}, 40, at, rng, numbers);
  Rounds({Writer::Edit, Writer::Numbering}, 40, at, rng, numbers);
  Rounds({Writer::Numbering, Writer::Price}, 40, at, rng, numbers);
  // Each of them takes the lock, not only the first: while it is held, a
  // save of either waits and is refused.
  const std::string start = Text("20111225007");
  Put(at.file, start);
  const FoundServiceFile found = ModOstrevo::FoundFileOf(at.folder, at.nativeFolder, EntryOf(at), start);
  {
    const osfile::FileLock held(Path("Contadores.ini"));
    ASSERT_TRUE(held.locked());
    const auto runs = testing_support::RunReleasedTogether(
        {[&] { return AsItsUser(0, [&] { return Run(Writer::Comment, 0, at, found); }); },
         [&] { return AsItsUser(1, [&] { return Run(Writer::Price, 1, at, found); }); }});
    EXPECT_EQ(runs[0].said, "0");
    EXPECT_EQ(runs[1].said, "0");
    EXPECT_EQ(Bytes(at.file), start);
  }
  // The file is still the group's to write.
  struct stat st {};
  ASSERT_EQ(::stat(at.file.c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, kOtherGroup);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
}

}  // namespace
