// Named settings in registro.cfg and the per-user store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "core/files/os_file.h"
#include "core/ini/adds_ini.h"
#include "core/ini/cls_ini.h"
#include "core/ini/ini_user_store.h"
#include "test_support/child_run.h"
#include "test_support/file_bytes.h"
#include "test_support/odd_places.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

class NamedSettingsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Chdir();
    AddsIni::SetExecutableName("Pellamar");
  }
  void TearDown() override {
    AddsIni::SetExecutableName("");
    AddsIni::SetProgramKind(AddsIni::ProgramKind::Standard);
    UserSettingsStore::SetCurrent(nullptr);
    TempDirTest::TearDown();
  }
  static ino_t Inode(const std::string& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_ino;
  }
};

TEST_F(NamedSettingsTest, SettingsLiveInTheProgramsSectionOfRegistroCfg) {
  AddsIni a;
  std::string name = "  DefUser ", global, group;
  EXPECT_EQ(a.Var_VariableGet(name, global, group), "");
  EXPECT_EQ(name, "DefUser");
  EXPECT_EQ(global, "Pellamar");
  EXPECT_EQ(group, "Global");
  EXPECT_FALSE(fs::exists("registro.cfg"));  // a get creates nothing
  EXPECT_TRUE(a.Var_VariableSet("DefUser", "  ana  "));
  EXPECT_TRUE(a.Var_VariableSet("Last msg ID", "66", "Rinvosa", "Global"));
  EXPECT_EQ(ReadBytes("registro.cfg"),
            "\r\n[Pellamar - Global]\r\nDefUser=ana\r\n\r\n[Rinvosa - Global]\r\nLast msg ID=66\r\n");
  EXPECT_EQ(a.Var_VariableGet("defuser"), "ana");
  EXPECT_EQ(a.Var_VariableGet("Last msg ID", "rinvosa"), "66");
  EXPECT_EQ(a.Var_VariableGet("Nunca"), "");
}

TEST_F(NamedSettingsTest, StoringTheSameValueDoesNotRewriteTheFile) {
  AddsIni a;
  a.Var_VariableSet("DefUser", "ana");
  const ino_t inode = Inode("registro.cfg");
  a.Var_VariableSet("DefUser", "ana ");
  EXPECT_EQ(Inode("registro.cfg"), inode);
  a.Var_VariableSet("DefUser", "eva");
  EXPECT_NE(Inode("registro.cfg"), inode);
}

TEST_F(NamedSettingsTest, NameHoldingAnEqualsSignIsRefusedAndTheFileDoesNotGrow) {
  AddsIni a;
  ASSERT_TRUE(a.Var_VariableSet("DefUser", "ana"));
  const std::string before = ReadBytes("registro.cfg");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(a.Var_VariableSet("Perfil a=b - 1", "TRUE", "Mirlento"));
  EXPECT_EQ(ReadBytes("registro.cfg"), before);
  EXPECT_EQ(a.Var_VariableGet("Perfil a=b - 1", "Mirlento"), "");
  AddsIni b;  // a later instance does not find it either
  EXPECT_EQ(b.Var_VariableGet("Perfil a=b - 1", "Mirlento"), "");
  EXPECT_TRUE(a.Var_VariableSet("Perfil 1", "a=b", "Mirlento"));  // a value may hold "="
  EXPECT_EQ(b.Var_VariableGet("DefUser"), "ana");
  AddsIni c;
  EXPECT_EQ(c.Var_VariableGet("Perfil 1", "Mirlento"), "a=b");
}

TEST_F(NamedSettingsTest, SavingKeepsWhatOtherInstancesStoredMeanwhile) {
  AddsIni pellamar, mirlento;
  EXPECT_EQ(pellamar.Var_VariableGet("DefUser"), "");  // loads the file now
  mirlento.Var_VariableSet("Perfil 1", "Completo", "Mirlento");
  mirlento.Var_VariableSet("DefUser", "otro");  // the same key, set by another program
  pellamar.Var_VariableSet("DefUser", "ana");
  clsINI disk;
  disk.ReadIniFile("registro.cfg");
  std::string k1 = "Perfil 1", k2 = "DefUser";
  EXPECT_EQ(disk.ReadFrom("Mirlento - Global", k1, ""), "Completo");
  EXPECT_EQ(disk.ReadFrom("Pellamar - Global", k2, ""), "ana");  // the later set wins
  // After its own save an instance sees what the others stored.
  EXPECT_EQ(pellamar.Var_VariableGet("Perfil 1", "Mirlento"), "Completo");
}

TEST_F(NamedSettingsTest, SetAfterAChangeOfFolderWritesEverySettingThere) {
  AddsIni a;
  a.Var_VariableSet("Tipo Nombre", "2");
  fs::create_directory("otra");
  fs::current_path("otra");
  WriteBytes("registro.cfg", "[Quorvin - Global]\r\nNorte=1\r\n");
  a.Var_VariableSet("Tipo Perfil", "B");
  EXPECT_EQ(ReadBytes("registro.cfg"),
            "[Quorvin - Global]\r\nNorte=1\r\n\r\n[Pellamar - Global]\r\nTipo Nombre=2\r\nTipo Perfil=B\r\n");
}

TEST_F(NamedSettingsTest, UnreadableRegistroIsNeverReplaced) {
  fs::create_symlink("registro.cfg", "registro.cfg");
  AddsIni a;
  a.Var_VariableSet("DefUser", "ana");
  EXPECT_TRUE(fs::is_symlink("registro.cfg"));
  EXPECT_EQ(a.Var_VariableGet("DefUser"), "ana");  // kept in memory
  // Once the file can be read again, the kept value reaches it.
  fs::remove("registro.cfg");
  WriteBytes("registro.cfg", "[Mirlento - Global]\r\nMirlento=C:\\\r\n");
  a.Var_VariableSet("Otro", "1");
  EXPECT_EQ(ReadBytes("registro.cfg"),
            "[Mirlento - Global]\r\nMirlento=C:\\\r\n\r\n[Pellamar - Global]\r\nDefUser=ana\r\nOtro=1\r\n");
}

namespace {

// Pellamar and Mirlento, each in a process of its own started in its
// folder (as another user, when asked), both load registro.cfg before
// either saves, then set `each` keys each.  The keys of either that `file`
// lacks afterwards.
std::vector<std::string> KeysLostByTwoPrograms(const char* const (&folders)[2], const std::string& file,
                                               int each = 40, bool asOtherUser = false) {
  pid_t kids[2];
  for (int p = 0; p < 2; ++p) {
    kids[p] = ::fork();
    if (kids[p] < 0) return {"no process"};
    if (kids[p] == 0) {
      if (asOtherUser && !testing_support::BecomeOtherUser()) ::_exit(1);
      if (::chdir(folders[p]) != 0) ::_exit(1);
      AddsIni::SetExecutableName(p == 0 ? "Pellamar" : "Mirlento");
      AddsIni adds;
      adds.Var_VariableGet("x");  // both load early, before the other's saves
      ::usleep(20000);
      for (int i = 0; i < each; ++i) adds.Var_VariableSet("Clave " + std::to_string(i), std::to_string(p));
      ::_exit(0);
    }
  }
  std::vector<std::string> lost;
  for (pid_t k : kids) {
    int status = 0;
    ::waitpid(k, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) lost.push_back("a program failed");
  }
  clsINI disk;
  disk.ReadIniFile(file);
  for (int i = 0; i < each; ++i) {
    std::string k = "Clave " + std::to_string(i), k2 = k;
    if (disk.ReadFrom("Pellamar - Global", k, "") != "0") lost.push_back("Pellamar " + k);
    if (disk.ReadFrom("Mirlento - Global", k2, "") != "1") lost.push_back("Mirlento " + k);
  }
  return lost;
}

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + "; ";
  return s;
}

}  // namespace

TEST_F(NamedSettingsTest, TwoProcessesSavingIntoOneFileKeepBoth) {
  const std::vector<std::string> lost = KeysLostByTwoPrograms({".", "."}, "registro.cfg");
  EXPECT_TRUE(lost.empty()) << Joined(lost);
}

// Programs whose current folders hold links to one registro.cfg (the
// file itself not there yet) share it: each keeps what the other stored.
TEST_F(NamedSettingsTest, ProgramsSavingThroughLinksToOneFileKeepBoth) {
  fs::create_directories("comun");
  for (const char* folder : {"x", "y"}) {
    fs::create_directories(folder);
    fs::create_symlink("../comun/registro.cfg", fs::path(folder) / "registro.cfg");
  }
  const std::vector<std::string> lost = KeysLostByTwoPrograms({"x", "y"}, "comun/registro.cfg");
  EXPECT_TRUE(lost.empty()) << lost.size() << " of 80 lost: " << Joined(lost);
  for (const char* folder : {"x", "y"}) EXPECT_TRUE(fs::is_symlink(fs::path(folder) / "registro.cfg"));
}

// Two programs of another user set keys into a registro.cfg they may write
// (0666 in a folder everyone may write) beside root's lock file of mode
// 0644: they take the lock all the same, and neither loses a key.
TEST_F(NamedSettingsTest, TwoProgramsOfAnotherUserBesideRootsLockFileKeepEveryKey) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make another user's files";
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directories("comun");
  fs::permissions("comun", fs::perms::all);
  WriteBytes("comun/registro.cfg", "");
  fs::permissions("comun/registro.cfg", static_cast<fs::perms>(0666));
  WriteBytes("comun/registro.cfg.lck", "");
  fs::permissions("comun/registro.cfg.lck", static_cast<fs::perms>(0644));
  const std::vector<std::string> lost =
      KeysLostByTwoPrograms({"comun", "comun"}, "comun/registro.cfg", 300, true);
  EXPECT_TRUE(lost.empty()) << lost.size() << " of 600 lost: " << Joined(lost);
}

// A set whose lock cannot be taken (a lock file this user may not open)
// writes nothing and answers false; the setting is kept in memory, and
// once the lock can be had the next set stores both.  The per-user store
// refuses alike.
TEST_F(NamedSettingsTest, ASetWhoseLockCannotBeTakenStoresNothingAndSaysSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make another user's files";
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const std::string before = "[Mirlento - Global]\r\nTipo Nombre=1\r\n";
  for (const char* file : {"comun/registro.cfg", "config/ZentarroGlobal.ini"}) {
    fs::create_directories(fs::path(file).parent_path());
    fs::permissions(fs::path(file).parent_path(), fs::perms::all);
    WriteBytes(file, before);
    fs::permissions(file, static_cast<fs::perms>(0666));
    WriteBytes(std::string(file) + ".lck", "");
    fs::permissions(std::string(file) + ".lck", static_cast<fs::perms>(0600));
  }
  const std::string config = Path("config");
  testing_support::ChildRun how;
  how.asOtherUser = true;
  const std::optional<std::string> steps = testing_support::RunInChild(
      [&] {
        std::string out;
        auto said = [&](const char* what, bool ok) { out += std::string(what) + (ok ? "=yes " : "=no "); };
        if (::chdir("comun") != 0) return std::string("no folder");
        AddsIni a;
        said("set", a.Var_VariableSet("DefUser", "ana"));
        said("unchanged", ReadBytes("registro.cfg") == before);
        said("kept", a.Var_VariableGet("DefUser") == "ana");
        ::unlink("registro.cfg.lck");  // the folder lets anyone remove it: a lock of this user's next
        said("next", a.Var_VariableSet("Otro", "1"));
        FileUserSettingsStore store(config);
        said("store", store.SaveSetting("ZentarroGlobal", "Tessardo", "k", "v"));
        return out;
      },
      how);
  EXPECT_EQ(steps.value_or("never ended"), "set=no unchanged=yes kept=yes next=yes store=no ");
  EXPECT_EQ(ReadBytes("comun/registro.cfg"), before + "\r\n[Pellamar - Global]\r\nDefUser=ana\r\nOtro=1\r\n");
  EXPECT_EQ(ReadBytes("config/ZentarroGlobal.ini"), before);
}

// A program that holds registro.cfg's lock and never lets it go (stopped)
// holds a set up for a bounded time only: the value is kept in memory, the
// file is left as it was, and the next set stores both.
TEST_F(NamedSettingsTest, ASetWaitsForAStoppedHolderOfTheLockOnlySoLong) {
  WriteBytes("registro.cfg", "[Mirlento - Global]\r\nTipo Nombre=1\r\n");
  testing_support::StoppedHolder holder([](const auto& held) {
    osfile::FileLock lock("registro.cfg");
    if (lock.locked()) held();
  });
  ASSERT_TRUE(holder.started());
  AddsIni a;
  a.Var_VariableSet("DefUser", "ana");
  holder.End();
  EXPECT_EQ(ReadBytes("registro.cfg"), "[Mirlento - Global]\r\nTipo Nombre=1\r\n");
  EXPECT_EQ(a.Var_VariableGet("DefUser"), "ana");  // kept in memory
  a.Var_VariableSet("Otro", "1");
  EXPECT_EQ(ReadBytes("registro.cfg"),
            "[Mirlento - Global]\r\nTipo Nombre=1\r\n\r\n[Pellamar - Global]\r\nDefUser=ana\r\nOtro=1\r\n");
}

namespace {
// A store in memory, to see what the older form asks of it.
class MemoryStore : public UserSettingsStore {
 public:
  std::map<std::string, std::string> values;
  std::string GetSetting(const std::string& app, const std::string& s, const std::string& k) override {
    auto it = values.find(app + "|" + s + "|" + k);
    return it == values.end() ? "" : it->second;
  }
  bool SaveSetting(const std::string& app, const std::string& s, const std::string& k,
                   const std::string& v) override {
    values[app + "|" + s + "|" + k] = v;
    return true;
  }
};
}  // namespace

TEST_F(NamedSettingsTest, EditorAndDunescaUseThePerUserStore) {
  MemoryStore store;
  UserSettingsStore::SetCurrent(&store);
  AddsIni::SetProgramKind(AddsIni::ProgramKind::Tessardo);
  AddsIni::SetExecutableName("Tessardo");
  AddsIni editor;
  std::string name = " Carpeta ", global, group;
  editor.Var_VariableSet(name, " C:\\X ", global, group);
  EXPECT_EQ(name, " Carpeta ");  // the older form trims nothing
  EXPECT_EQ(global, "Tessardo");
  EXPECT_EQ(group, "");  // the editor's form has no group family
  EXPECT_EQ(store.values.at("ZentarroGlobal|Tessardo| Carpeta "), " C:\\X ");
  AddsIni::SetProgramKind(AddsIni::ProgramKind::ToDunesca);
  AddsIni::SetExecutableName("ToDunesca");
  AddsIni dunesca;
  std::string n2 = "Mirlento", g2, gr2;
  EXPECT_EQ(dunesca.Var_VariableGet(n2, g2, gr2), "");
  EXPECT_EQ(gr2, "ZentarroGlobal");
  dunesca.Var_VariableSet("Mirlento", "D:\\", "", "Otra");
  EXPECT_EQ(store.values.at("Otra|ToDunesca|Mirlento"), "D:\\");
  EXPECT_FALSE(fs::exists("registro.cfg"));
}

TEST_F(NamedSettingsTest, ThePerUserFormAnswersFalseWhenNothingWasStored) {
  WriteBytes(Path("no-folder"), "a file where the settings folder should be");
  FileUserSettingsStore good(Path("config")), unwritable(Path("no-folder"));
  for (auto kind : {AddsIni::ProgramKind::Tessardo, AddsIni::ProgramKind::ToDunesca}) {
    AddsIni::SetProgramKind(kind);
    AddsIni a;
    UserSettingsStore::SetCurrent(&good);
    EXPECT_TRUE(a.Var_VariableSet("Carpeta", "C:\\X"));
    EXPECT_FALSE(a.Var_VariableSet("a=b", "1"));  // could never be read back
    EXPECT_EQ(a.Var_VariableGet("a=b"), "");
    UserSettingsStore::SetCurrent(&unwritable);
    EXPECT_FALSE(a.Var_VariableSet("Carpeta", "C:\\Y"));
    UserSettingsStore::SetCurrent(&good);
    EXPECT_EQ(a.Var_VariableGet("Carpeta"), "C:\\X");
  }
  EXPECT_EQ(ReadBytes(Path("no-folder")), "a file where the settings folder should be");
}

TEST_F(NamedSettingsTest, FileBackedUserStoreKeepsOneFilePerApplication) {
  FileUserSettingsStore store(Path("config"));
  EXPECT_EQ(store.GetSetting("ZentarroGlobal", "Tessardo", "k"), "");
  EXPECT_TRUE(store.SaveSetting("ZentarroGlobal", "Tessardo", "k", "v"));
  EXPECT_TRUE(store.SaveSetting("Zentarro", "wnConfigurador", "Top", "120"));
  EXPECT_TRUE(store.SaveSetting("../fuera", "s", "k", "1"));  // stays inside the folder
  EXPECT_EQ(store.GetSetting("ZentarroGlobal", "tessardo", "K"), "v");
  EXPECT_EQ(ReadBytes(Path("config/ZentarroGlobal.ini")), "[Tessardo]\r\nk=v\r\n");
  for (const char* v : {"  con espacios ", "\"entre comillas\"", "'", ""}) {
    store.SaveSetting("ZentarroGlobal", "Tessardo", "exacto", v);
    EXPECT_EQ(store.GetSetting("ZentarroGlobal", "Tessardo", "exacto"), v);
  }
  EXPECT_TRUE(fs::exists(Path("config/Zentarro.ini")));
  EXPECT_TRUE(fs::exists(Path("config/.._fuera.ini")));
  ::setenv("XDG_CONFIG_HOME", Path("xdg").c_str(), 1);
  FileUserSettingsStore byEnv;
  byEnv.SaveSetting("ZentarroGlobal", "s", "k", "1");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_TRUE(fs::exists(Path("xdg/Ostrevo/ZentarroGlobal.ini")));
}

// A named setting (registro.cfg of the current folder) and a value of the
// per-user store (its folder given by its native name) through every odd
// place, as this user and as another one: a plain file reached by any name
// or link gets the value and keeps the rest; anything else refuses at once
// (a bounded child), and nothing planted changes.  The planted thing is
// the file itself or its lock file.
TEST_F(NamedSettingsTest, SettingsOverEveryOddPlace) {
  fs::permissions(dir_, static_cast<fs::perms>(0755));
  const std::string before = "[Mirlento - Global]\r\nTipo Nombre=1\r\n";
  int round = 0;
  for (const bool asOther : {false, true}) {
    if (asOther && ::geteuid() != 0) continue;
    for (const std::string name : {"registro.cfg", "Tessardo.ini"}) {
      for (const std::string& plantAt : {name, name + ".lck"}) {
        SCOPED_TRACE(plantAt + (asOther ? " as another user" : ""));
        testing_support::OddPlaceOptions options{name, before, plantAt};
        options.stepUser = asOther ? testing_support::kOtherUser : ::geteuid();
        for (const testing_support::OddPlace& p :
             testing_support::MakeOddPlaces(Path(std::to_string(++round)), options)) {
          SCOPED_TRACE(p.label);
          const std::string planted = testing_support::PlantedState(p);
          testing_support::ChildRun how;
          how.limit = std::chrono::seconds(30);
          how.asOtherUser = asOther;
          const std::optional<std::string> said = testing_support::RunInChild(
              [&] {
                if (name == "registro.cfg") {
                  if (::chdir(p.folder.c_str()) != 0) return std::string("no folder");
                  AddsIni a;
                  return std::string(a.Var_VariableSet("DefUser", "ana") ? "set" : "refused");
                }
                FileUserSettingsStore store(p.realFolder);
                const bool set = store.SaveSetting("Tessardo", "s", "k", "v");
                return std::string(!set                                            ? "refused"
                                   : store.GetSetting("Tessardo", "s", "k") == "v" ? "set"
                                                                                   : "lost");
              },
              how);
          const bool works =
              p.outcome == testing_support::OddOutcome::RealFile &&
              (plantAt == name ||
               (p.kind != testing_support::OddKind::Fifo && p.kind != testing_support::OddKind::LinkToFifo &&
                p.kind != testing_support::OddKind::Device && p.kind != testing_support::OddKind::Socket &&
                p.kind != testing_support::OddKind::FolderForFile));
          EXPECT_EQ(said.value_or("never ended"), works ? "set" : "refused");
          if (works) {
            EXPECT_EQ(ReadBytes(p.target), name == "registro.cfg"
                                               ? before + "\r\n[Pellamar - Global]\r\nDefUser=ana\r\n"
                                               : before + "\r\n[s]\r\nk=v\r\n");
          } else if (plantAt != name) {
            EXPECT_EQ(ReadBytes(p.target), before);
          }
          EXPECT_EQ(testing_support::PlantedState(p), planted);
        }
      }
    }
  }
}
