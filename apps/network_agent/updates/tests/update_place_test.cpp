// Where an update places a file, besides its cuts: Quorvin.ini behind a
// link, unreadable, named through "." or in a folder, a loop of links, a
// folder on their way closed to the user; which names are
// programs; what is no regular file; another user's program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "apps/network_agent/updates/tests/update_kill.h"
#include "core/base/win1252.h"
#include "test_support/child_run.h"

namespace {

using namespace update_kill;
namespace fs = std::filesystem;

TEST_F(UpdateKillTest, SettingsFileNeighbours) {
  // Quorvin.ini a link to the installation's file elsewhere: the file at
  // its end is replaced, with this installation's lines, and the link stays.
  {
    SCOPED_TRACE("a link");
    fs::create_directories(Path("otra"));
    WriteBytes(Path("otra/real.ini"), kOwnIni);
    fs::create_symlink(Path("otra/real.ini"), SuiteNative("Quorvin.ini"));
    setup_.files["QUORVIN.INI"] = Offer("q", kServedIni);
    Serve();
    EXPECT_TRUE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", "QUORVIN.INI", false))
        << client_.LastFailure();
    EXPECT_TRUE(fs::is_symlink(SuiteNative("Quorvin.ini")));
    EXPECT_EQ(ReadBytes(Path("otra/real.ini")), kServedIniWithMine);
    fs::remove(SuiteNative("Quorvin.ini"));
  }
  // The installation's Quorvin.ini cannot be read (a FIFO) while the
  // server names a file of the other spelling beside it: nothing is
  // written, as the fingerprints could not be kept.
  {
    SCOPED_TRACE("an unreadable Quorvin.ini");
    ASSERT_EQ(::mkfifo(SuiteNative("Quorvin.ini").c_str(), 0644), 0);
    WriteBytes(SuiteNative("quorvin.ini"), "[PCs]\r\n");
    setup_.files["quorvin.ini"] = Offer("q", kServedIni);
    Serve();
    EXPECT_FALSE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", "quorvin.ini", false));
    EXPECT_NE(client_.LastFailure().find("Quorvin.ini"), std::string::npos) << client_.LastFailure();
    EXPECT_EQ(ReadBytes(SuiteNative("quorvin.ini")), "[PCs]\r\n");
    EXPECT_EQ(Entries(suite_), (std::set<std::string>{"Instalables", "Quorvin.ini", "quorvin.ini"}));
    fs::remove(SuiteNative("Quorvin.ini"));
    fs::remove(SuiteNative("quorvin.ini"));
  }
  // The suite folder's own file named through ".".
  {
    SCOPED_TRACE("through \".\"");
    WriteBytes(SuiteNative("Quorvin.ini"), kOwnIni);
    setup_.files[".\\QUORVIN.INI"] = Offer("p", kServedIni);
    Serve();
    EXPECT_TRUE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", ".\\QUORVIN.INI", false));
    EXPECT_EQ(ReadBytes(SuiteNative("Quorvin.ini")), kServedIniWithMine);
    fs::remove(SuiteNative("Quorvin.ini"));
  }
  // A Quorvin.ini in a folder of the suite folder is not the installation's.
  {
    SCOPED_TRACE("a folder's Quorvin.ini");
    WriteBytes(SuiteNative("Quorvin.ini"), kOwnIni);
    setup_.files["Cias\\Quorvin.ini"] = Offer("c", kServedIni);
    Serve();
    EXPECT_TRUE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", "Cias\\Quorvin.ini", false));
    EXPECT_EQ(ReadBytes(SuiteNative("Cias/Quorvin.ini")), kServedIni);
    EXPECT_EQ(ReadBytes(SuiteNative("Quorvin.ini")), kOwnIni);
    fs::remove(SuiteNative("Quorvin.ini"));
    fs::remove_all(SuiteNative("Cias"));
  }
  // A download whose target leads to what Quorvin.ini reads is not placed:
  // the server's bytes would vouch for its programs.
  {
    SCOPED_TRACE("a download onto Quorvin.ini's file");
    WriteBytes(SuiteNative("Real.ini"), kOwnIni);
    fs::create_symlink("Real.ini", SuiteNative("Quorvin.ini"));
    fs::create_symlink("../Quorvin.ini", SuiteNative("Instalables/pkzip25.exe"));
    WriteBytes(Path("descarga"), kServedIni);
    client_.FileTransfer_FileReadComplete(
        "pkzip25.exe", 1, AsyncProperty{Path("descarga"), static_cast<long long>(kServedIni.size()), 0, ""},
        SuiteText("Instalables\\pkzip25.exe"));
    EXPECT_FALSE(client_.FileTransfer_Success);
    EXPECT_EQ(ReadBytes(SuiteNative("Real.ini")), kOwnIni);
    for (const char* name : {"Quorvin.ini", "Real.ini", "Instalables/pkzip25.exe"})
      fs::remove(SuiteNative(name));
  }
  // Quorvin.ini a loop of links: a file of the loop is never written
  // through it, and a file off the loop changes nothing Quorvin.ini reads.
  {
    SCOPED_TRACE("a loop of links");
    fs::create_symlink("A.ini", SuiteNative("Quorvin.ini"));
    fs::create_symlink("B.ini", SuiteNative("A.ini"));
    fs::create_symlink("A.ini", SuiteNative("B.ini"));
    setup_.files["B.ini"] = Offer("b", kServedIni);
    setup_.files["Otro.ini"] = Offer("o", kServedIni);
    Serve();
    EXPECT_FALSE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", "B.ini", false));
    EXPECT_TRUE(fs::is_symlink(SuiteNative("B.ini")));
    EXPECT_TRUE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", "Otro.ini", false))
        << client_.LastFailure();
    EXPECT_EQ(ReadBytes(SuiteNative("Otro.ini")), kServedIni);
    for (const char* name : {"Quorvin.ini", "A.ini", "B.ini", "Otro.ini"}) fs::remove(SuiteNative(name));
  }
  // A folder on the way of Quorvin.ini's links that the user may not look
  // into: whether a file is what it reads cannot be told, and nothing is
  // written (as another user where the test runs as root).
  {
    SCOPED_TRACE("a folder on its way closed to the user");
    const bool root = ::geteuid() == 0;
    fs::create_directories(Path("cerrada"));
    WriteBytes(Path("cerrada/Quorvin.ini"), kOwnIni);
    ::chmod(Path("cerrada").c_str(), root ? 0700 : 0);
    fs::create_symlink("../cerrada/Quorvin.ini", SuiteNative("Quorvin.ini"));
    WriteBytes(SuiteNative("Travesol.ini"), "[viejo]\r\n");
    if (root) {
      fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);
      for (const std::string& p : {suite_, SuiteNative("Instalables"), SuiteNative("Travesol.ini")})
        ASSERT_EQ(::chown(p.c_str(), testing_support::kOtherUser, testing_support::kOtherGroup), 0);
    }
    setup_.files["Travesol.ini"] = Offer("t", "[nuevo]\r\n");
    Serve();
    const std::optional<std::string> out = testing_support::RunInChild(
        [&] {
          pump::SetEventPump({});
          return client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", "Travesol.ini", false)
                     ? std::string("placed")
                     : client_.LastFailure();
        },
        {.asOtherUser = root});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out,
              win1252::FromUtf8("no pudo comprobarse si es el Quorvin.ini de esta instalación, cuyas huellas "
                                "de los programas verificados deben conservarse"));
    EXPECT_EQ(ReadBytes(SuiteNative("Travesol.ini")), "[viejo]\r\n");
    EXPECT_EQ(Entries(suite_), (std::set<std::string>{"Instalables", "Quorvin.ini", "Travesol.ini"}));
    ::chmod(Path("cerrada").c_str(), 0700);
  }
}

TEST_F(UpdateKillTest, OnlyANameThatEndsInExeIsPlacedRunnable) {
  struct Named {
    std::string serverName, placed;
    mode_t mode;
  } cases[] = {
      {"NUEVO.EXE", "NUEVO.EXE", 0755},
      {"Sub\\prog.Exe", "Sub/prog.Exe", 0755},
      {"Datos.exe.bak", "Datos.exe.bak", 0644},
      {"exe", "exe", 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serverName);
    setup_.files[c.serverName] = Offer("n", kScript);
    Serve();
    EXPECT_TRUE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", c.serverName, false))
        << client_.LastFailure();
    struct stat st {};
    ASSERT_EQ(::stat(SuiteNative(c.placed).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
  // Under a mask that keeps the file from others, it stays theirs to run.
  ::umask(077);
  setup_.files["Privado.exe"] = Offer("p", kScript);
  Serve();
  EXPECT_TRUE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", "Privado.exe", false));
  struct stat st {};
  ASSERT_EQ(::stat(SuiteNative("Privado.exe").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(UpdateKillTest, WhatIsNoRegularFileIsNeverReplaced) {
  ASSERT_EQ(::mkfifo(SuiteNative("Tuberia.exe").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(SuiteNative("Quorvin.ini").c_str(), 0644), 0);
  fs::create_directories(SuiteNative("Carpeta.dbs"));
  for (const std::string name : {"Tuberia.exe", "QUORVIN.INI", "Carpeta.dbs"}) {
    SCOPED_TRACE(name);
    setup_.files[name] = Offer("x", kScript);
    Serve();
    EXPECT_FALSE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", name, false));
    EXPECT_NE(client_.LastFailure(), "");
  }
  EXPECT_TRUE(fs::is_fifo(SuiteNative("Tuberia.exe")));
  EXPECT_TRUE(fs::is_fifo(SuiteNative("Quorvin.ini")));
  EXPECT_TRUE(fs::is_empty(SuiteNative("Carpeta.dbs")));
  EXPECT_EQ(Entries(suite_),
            (std::set<std::string>{"Instalables", "Tuberia.exe", "Quorvin.ini", "Carpeta.dbs"}));
}

TEST_F(UpdateKillTest, AnotherUsersProgramKeepsItsOwnerAndTheModeItsOwnerSet) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file another owner";
  struct Owned {
    std::string name;
    mode_t before, after;
  } cases[] = {{"Pellamar.exe", 0750, 0750}, {"Vordane.exe", 0640, 0640}, {"Tessardo.exe", 0700, 0700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(SuiteNative(c.name), kOldScript);
    ASSERT_EQ(::chown(SuiteNative(c.name).c_str(), 4321, 4322), 0);
    ::chmod(SuiteNative(c.name).c_str(), c.before);
    setup_.files[c.name] = Offer(c.name, kScript);
    Serve();
    EXPECT_TRUE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", c.name, false)) << client_.LastFailure();
    struct stat st {};
    ASSERT_EQ(::stat(SuiteNative(c.name).c_str(), &st), 0);
    EXPECT_EQ(ReadBytes(SuiteNative(c.name)), kScript);
    EXPECT_EQ(st.st_mode & 07777, c.after);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
}

// Under a file size limit, its signal ignored as the programs leave it,
// an update too large for it fails with the update's message: the old
// file stays whole, and no temporary file is left.
TEST_F(UpdateKillTest, AFileLargerThanTheFileSizeLimitIsNotPlacedAndSaysWhy) {
  WriteBytes(SuiteNative("Travesol.ini"), "[viejo]\r\n");
  setup_.files["Travesol.ini"] = Offer("t", std::string(256 << 10, 'x'));
  Serve();
  const std::optional<std::string> out = testing_support::RunInChild([&] {
    pump::SetEventPump({});
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {64 << 10, 64 << 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", "Travesol.ini", false) ? std::string("placed")
                                                                                    : client_.LastFailure();
  });
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "no pudo guardarse el fichero");
  EXPECT_EQ(ReadBytes(SuiteNative("Travesol.ini")), "[viejo]\r\n");
  EXPECT_EQ(Entries(suite_), (std::set<std::string>{"Instalables", "Travesol.ini"}));
}

}  // namespace
