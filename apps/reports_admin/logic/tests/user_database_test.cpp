// The user database: hashes, rights of groups and users, and a file that
// survives reloads, other writers and damage.
#include "apps/reports_admin/logic/user_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "test_support/child_run.h"
#include "test_support/temp_dir.h"

using userdb::UserDatabase;

namespace {

class UserDatabaseTest : public TempDirTest {
 protected:
  std::string File() const { return Path("OstrevoUsuarios.db"); }
  std::string Read() const {
    std::string s;
    osfile::ReadAll(File(), s);
    return s;
  }
};

TEST(PasswordHash, SaltedSlowHashThatVerifiesOnlyItsPassword) {
  const std::string a = userdb::HashPassword("clave secreta");
  const std::string b = userdb::HashPassword("clave secreta");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a.rfind("$y$", 0) == 0 || a.rfind("$6$", 0) == 0) << a;
  EXPECT_NE(a, b) << "each hash has its own salt";
  EXPECT_EQ(a.find("clave"), std::string::npos);
  EXPECT_TRUE(userdb::VerifyPassword("clave secreta", a));
  EXPECT_TRUE(userdb::VerifyPassword("clave secreta", b));
  for (const char* wrong : {"", "clave", "Clave secreta", "clave secreta "})
    EXPECT_FALSE(userdb::VerifyPassword(wrong, a)) << wrong;
  for (const char* bad : {"", "clave secreta", "*", "$1"})
    EXPECT_FALSE(userdb::VerifyPassword("clave secreta", bad));
}

TEST_F(UserDatabaseTest, UsersRightsAndGroupsSurviveAReload) {
  UserDatabase db;
  ASSERT_TRUE(db.Open(File()));
  EXPECT_TRUE(db.Users().empty());
  EXPECT_FALSE(osfile::Exists(File())) << "nothing is written before a change";

  ASSERT_TRUE(db.DefineRight("reportes", "Creacion de listados y reportes"));
  ASSERT_TRUE(db.DefineRight("precios", "Carga y modificacion de precios"));
  ASSERT_TRUE(db.DefineRight("admsistema", W("Administración")));
  EXPECT_FALSE(db.DefineRight("REPORTES", "otra")) << "a defined right is kept as it is";
  ASSERT_TRUE(db.GrantGroupRight("admin", "reportes"));
  ASSERT_TRUE(db.GrantGroupRight("admin", "admsistema"));
  ASSERT_TRUE(db.GrantGroupRight("operadores", "reportes"));
  EXPECT_FALSE(db.GrantGroupRight("admin", "REPORTES")) << "already held";
  EXPECT_FALSE(db.GrantGroupRight("admin", "modcarga")) << "no such right";
  ASSERT_TRUE(db.AddUser("jefe", W("María Núñez"), "uno", {"admin"}));
  ASSERT_TRUE(db.AddUser("ana", "Ana Gil", "dos", {"operadores"}));
  ASSERT_TRUE(db.GrantUserRight("ana", "precios"));
  EXPECT_FALSE(db.AddUser("JEFE", "otro", "x", {})) << "logins ignore letter case";

  UserDatabase again;
  ASSERT_TRUE(again.Open(File()));
  ASSERT_EQ(again.Users().size(), 2u);
  EXPECT_EQ(again.FindUser("Jefe")->fullName, W("María Núñez"));
  EXPECT_EQ(again.Rights().size(), 3u);
  struct Case {
    const char* user;
    const char* right;
    bool has;
  } cases[] = {
      {"jefe", "reportes", true},   {"jefe", "admsistema", true}, {"jefe", "precios", false},
      {"ana", "reportes", true},    {"ana", "precios", true},     {"ana", "admsistema", false},
      {"nadie", "reportes", false}, {"ana", "carga", false},
  };
  for (const auto& c : cases) EXPECT_EQ(again.HasRight(c.user, c.right), c.has) << c.user << " " << c.right;
  EXPECT_TRUE(again.CheckPassword("JEFE", "uno"));
  EXPECT_FALSE(again.CheckPassword("jefe", "dos"));
  EXPECT_FALSE(again.CheckPassword("nadie", ""));
  EXPECT_EQ(again.Groups().front(), "admin");

  const std::string text = Read();
  EXPECT_EQ(text.find("uno\t"), std::string::npos) << "no password in the clear";
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "only the owner reads the hashes";
}

TEST_F(UserDatabaseTest, RevokedRightsStayRevokedButTheLastAdministratorStays) {
  UserDatabase db;
  ASSERT_TRUE(db.Open(File()));
  for (const char* k : {"reportes", "precios", "admsistema"}) {
    ASSERT_TRUE(db.DefineRight(k, k));
    ASSERT_TRUE(db.GrantGroupRight("admin", k));
  }
  ASSERT_TRUE(db.AddUser("jefe", "Jefe", "x", {"admin"}));
  ASSERT_TRUE(db.RevokeGroupRight("admin", "precios"));
  // The start-up set-up grants only what it has just defined.
  EXPECT_FALSE(db.DefineRight("precios", "Carga y modificacion de precios"));
  EXPECT_FALSE(db.HasRight("jefe", "precios"));

  EXPECT_FALSE(db.RevokeGroupRight("admin", "admsistema")) << "nobody could administer users";
  EXPECT_FALSE(db.RemoveUser("jefe"));
  EXPECT_FALSE(db.SetGroups("jefe", {}));
  EXPECT_TRUE(db.HasRight("jefe", "admsistema"));
  ASSERT_TRUE(db.AddUser("otro", "Otro", "y", {"admin"}));
  EXPECT_TRUE(db.RemoveUser("jefe"));
  EXPECT_EQ(db.AdministratorCount(), 1u);
}

TEST_F(UserDatabaseTest, TwoHoldersOfTheFileKeepEachOthersChanges) {
  UserDatabase a, b;
  ASSERT_TRUE(a.Open(File()));
  ASSERT_TRUE(b.Open(File()));
  ASSERT_TRUE(a.AddUser("uno", "Uno", "1", {}));
  ASSERT_TRUE(b.AddUser("dos", "Dos", "2", {}));
  ASSERT_TRUE(a.SetFullName("uno", "Uno Bis"));
  UserDatabase c;
  ASSERT_TRUE(c.Open(File()));
  ASSERT_EQ(c.Users().size(), 2u);
  EXPECT_EQ(c.FindUser("uno")->fullName, "Uno Bis");
  ASSERT_TRUE(c.SetPassword("dos", "nueva"));
  ASSERT_TRUE(a.Reload());
  EXPECT_TRUE(a.CheckPassword("dos", "nueva"));
  EXPECT_FALSE(a.CheckPassword("dos", "2"));
}

TEST_F(UserDatabaseTest, NamesThatWouldBreakTheFileAreRefused) {
  UserDatabase db;
  ASSERT_TRUE(db.Open(File()));
  for (const char* bad : {"", "  ", "a\tb", "a\r\nU\tx", "a,b"})
    EXPECT_FALSE(db.AddUser(bad, "x", "p", {})) << bad;
  EXPECT_FALSE(db.AddUser("ok", "x\tU", "p", {}));
  EXPECT_FALSE(db.AddUser("ok", "x", "", {})) << "no empty password";
  EXPECT_FALSE(db.AddUser("ok", "x", "p", {"a\nb"}));
  EXPECT_TRUE(db.Users().empty());
}

TEST_F(UserDatabaseTest, AFileItCannotReadOrDoesNotKnowIsNeverOverwritten) {
  for (const char* content : {"usuario=clave\r\n", "\x01\x02garbage"}) {
    { std::ofstream(File(), std::ios::binary) << content; }
    UserDatabase db;
    EXPECT_FALSE(db.Open(File())) << content;
    EXPECT_FALSE(db.AddUser("x", "x", "x", {}));
    EXPECT_EQ(Read(), content);
  }
  std::filesystem::remove(File());
  std::filesystem::create_directory(File());  // exists, cannot be read as a file
  UserDatabase db;
  EXPECT_FALSE(db.Open(File()));
  EXPECT_FALSE(db.DefineRight("reportes", "x"));
}

// A change whose lock cannot be taken (a lock file this user may not open)
// is refused, and the file stays as it was.
TEST_F(UserDatabaseTest, AChangeWhoseLockCannotBeTakenIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make another user's files";
  std::filesystem::permissions(dir_, std::filesystem::perms::all);
  {
    UserDatabase db;
    ASSERT_TRUE(db.Open(File()));
    ASSERT_TRUE(db.DefineRight("reportes", "Reportes"));
  }
  const std::string before = Read();
  ASSERT_EQ(::chmod(File().c_str(), 0666), 0);
  { std::ofstream(File() + ".lck"); }
  ASSERT_EQ(::chmod((File() + ".lck").c_str(), 0600), 0);
  testing_support::ChildRun how;
  how.asOtherUser = true;
  EXPECT_EQ(testing_support::RunInChild(
                [&] {
                  UserDatabase db;
                  if (!db.Open(File())) return std::string("not opened");
                  return std::string(db.DefineRight("precios", "Precios") ? "changed" : "refused");
                },
                how)
                .value_or("never ended"),
            "refused");
  EXPECT_EQ(Read(), before);
}

TEST_F(UserDatabaseTest, RecordsOfANewerFormatAreKept) {
  { std::ofstream(File(), std::ios::binary) << "OSTREVO-USUARIOS\t1\r\nR\treportes\tR\r\nX\tfuturo\t1\r\n"; }
  UserDatabase db;
  ASSERT_TRUE(db.Open(File()));
  ASSERT_TRUE(db.AddUser("ana", "Ana", "p", {}));
  EXPECT_NE(Read().find("X\tfuturo\t1\r\n"), std::string::npos);
  EXPECT_TRUE(db.RightDefined("REPORTES"));
}

}  // namespace
