// The user database: hashes, rights of groups and users, and a file that
// survives reloads, other writers and damage.
#include "apps/reports_admin/logic/user_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <vector>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "test_support/child_run.h"
#include "test_support/file_bytes.h"
#include "test_support/odd_places.h"
#include "test_support/temp_dir.h"

using userdb::Result;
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
  ASSERT_EQ(db.Open(File()), Result::Ok);
  EXPECT_TRUE(db.Users().empty());
  EXPECT_FALSE(osfile::Exists(File())) << "nothing is written before a change";

  ASSERT_EQ(db.DefineRight("reportes", "Creacion de listados y reportes"), Result::Ok);
  ASSERT_EQ(db.DefineRight("precios", "Carga y modificacion de precios"), Result::Ok);
  ASSERT_EQ(db.DefineRight("admsistema", W("Administración")), Result::Ok);
  EXPECT_EQ(db.DefineRight("REPORTES", "otra"), Result::Exists) << "a defined right is kept as it is";
  ASSERT_EQ(db.GrantGroupRight("admin", "reportes"), Result::Ok);
  ASSERT_EQ(db.GrantGroupRight("admin", "admsistema"), Result::Ok);
  ASSERT_EQ(db.GrantGroupRight("operadores", "reportes"), Result::Ok);
  EXPECT_EQ(db.GrantGroupRight("admin", "REPORTES"), Result::Exists) << "already held";
  EXPECT_EQ(db.GrantGroupRight("admin", "modcarga"), Result::NoSuchRight) << "no such right";
  ASSERT_EQ(db.AddUser("jefe", W("María Núñez"), "uno", {"admin"}), Result::Ok);
  ASSERT_EQ(db.AddUser("ana", "Ana Gil", "dos", {"operadores"}), Result::Ok);
  ASSERT_EQ(db.GrantUserRight("ana", "precios"), Result::Ok);
  EXPECT_EQ(db.AddUser("JEFE", "otro", "x", {}), Result::Exists) << "logins ignore letter case";

  UserDatabase again;
  ASSERT_EQ(again.Open(File()), Result::Ok);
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
  ASSERT_EQ(db.Open(File()), Result::Ok);
  for (const char* k : {"reportes", "precios", "admsistema"}) {
    ASSERT_EQ(db.DefineRight(k, k), Result::Ok);
    ASSERT_EQ(db.GrantGroupRight("admin", k), Result::Ok);
  }
  ASSERT_EQ(db.AddUser("jefe", "Jefe", "x", {"admin"}), Result::Ok);
  ASSERT_EQ(db.RevokeGroupRight("admin", "precios"), Result::Ok);
  // The start-up set-up grants only what it has just defined.
  EXPECT_EQ(db.DefineRight("precios", "Carga y modificacion de precios"), Result::Exists);
  EXPECT_FALSE(db.HasRight("jefe", "precios"));

  EXPECT_EQ(db.RevokeGroupRight("admin", "admsistema"), Result::LastAdministrator)
      << "nobody could administer users";
  EXPECT_EQ(db.RemoveUser("jefe"), Result::LastAdministrator);
  EXPECT_EQ(db.SetGroups("jefe", {}), Result::LastAdministrator);
  EXPECT_TRUE(db.HasRight("jefe", "admsistema"));
  ASSERT_EQ(db.AddUser("otro", "Otro", "y", {"admin"}), Result::Ok);
  EXPECT_EQ(db.RemoveUser("jefe"), Result::Ok);
  EXPECT_EQ(db.AdministratorCount(), 1u);
}

TEST_F(UserDatabaseTest, TwoHoldersOfTheFileKeepEachOthersChanges) {
  UserDatabase a, b;
  ASSERT_EQ(a.Open(File()), Result::Ok);
  ASSERT_EQ(b.Open(File()), Result::Ok);
  ASSERT_EQ(a.AddUser("uno", "Uno", "1", {}), Result::Ok);
  ASSERT_EQ(b.AddUser("dos", "Dos", "2", {}), Result::Ok);
  ASSERT_EQ(a.SetFullName("uno", "Uno Bis"), Result::Ok);
  UserDatabase c;
  ASSERT_EQ(c.Open(File()), Result::Ok);
  ASSERT_EQ(c.Users().size(), 2u);
  EXPECT_EQ(c.FindUser("uno")->fullName, "Uno Bis");
  ASSERT_EQ(c.SetPassword("dos", "nueva"), Result::Ok);
  ASSERT_EQ(a.Reload(), Result::Ok);
  EXPECT_TRUE(a.CheckPassword("dos", "nueva"));
  EXPECT_FALSE(a.CheckPassword("dos", "2"));
}

TEST_F(UserDatabaseTest, NamesThatWouldBreakTheFileAreRefused) {
  UserDatabase db;
  ASSERT_EQ(db.Open(File()), Result::Ok);
  for (const char* bad : {"", "  ", "a\tb", "a\r\nU\tx", "a,b"})
    EXPECT_EQ(db.AddUser(bad, "x", "p", {}), Result::NotStorable) << bad;
  EXPECT_EQ(db.AddUser("ok", "x\tU", "p", {}), Result::NotStorable);
  EXPECT_EQ(db.AddUser("ok", "x", "", {}), Result::NoPassword) << "no empty password";
  EXPECT_EQ(db.AddUser("ok", "x", "p", {"a\nb"}), Result::NotStorable);
  EXPECT_TRUE(db.Users().empty());
}

// Every change of the list, in an order in which each goes through on
// the list that SeedList makes.
struct Change {
  const char* name;
  std::function<Result(UserDatabase&)> apply;
};

const std::vector<Change>& Changes() {
  static const std::vector<Change> all = {
      {"DefineRight", [](UserDatabase& db) { return db.DefineRight("gestion", "Gestion de casos"); }},
      {"GrantGroupRight", [](UserDatabase& db) { return db.GrantGroupRight("operadores", "precios"); }},
      {"RevokeGroupRight", [](UserDatabase& db) { return db.RevokeGroupRight("admin", "precios"); }},
      {"GrantUserRight", [](UserDatabase& db) { return db.GrantUserRight("ana", "precios"); }},
      {"RevokeUserRight", [](UserDatabase& db) { return db.RevokeUserRight("ana", "reportes"); }},
      {"AddUser", [](UserDatabase& db) { return db.AddUser("pepe", "Pepe", "tres", {"operadores"}); }},
      {"SetPassword", [](UserDatabase& db) { return db.SetPassword("ana", "nueva"); }},
      {"SetFullName", [](UserDatabase& db) { return db.SetFullName("ana", "Ana Gil"); }},
      {"SetGroups", [](UserDatabase& db) { return db.SetGroups("ana", {"operadores"}); }},
      {"ChangeUser",
       [](UserDatabase& db) {
         // Ana's form as the list in memory fills it (a list not read has none).
         const userdb::User* ana = db.FindUser("ana");
         const userdb::User was = ana ? *ana : userdb::User{"ana", "Ana Gil", "", {"operadores"}, {}};
         return db.ChangeUser(was, "Ana G.", {"otros"}, "otra");
       }},
      {"RemoveUser", [](UserDatabase& db) { return db.RemoveUser("luis"); }},
  };
  return all;
}

const char* ResultName(Result r) {
  switch (r) {
    case Result::Ok:
      return "Ok";
    case Result::Exists:
      return "Exists";
    case Result::NoSuchUser:
      return "NoSuchUser";
    case Result::NoSuchRight:
      return "NoSuchRight";
    case Result::NotGranted:
      return "NotGranted";
    case Result::LastAdministrator:
      return "LastAdministrator";
    case Result::NotStorable:
      return "NotStorable";
    case Result::ChangedMeanwhile:
      return "ChangedMeanwhile";
    case Result::NoPassword:
      return "NoPassword";
    case Result::NoHash:
      return "NoHash";
    case Result::Busy:
      return "Busy";
    case Result::Unreadable:
      return "Unreadable";
    case Result::NotUserList:
      return "NotUserList";
    case Result::NotWritable:
      return "NotWritable";
  }
  return "?";
}

// The list every change starts from: an administrator, an operator who
// holds a right of her own, and one more.
void SeedList(const std::string& file) {
  UserDatabase db;
  ASSERT_EQ(db.Open(file), Result::Ok);
  for (const char* k : {"reportes", "precios", "admsistema"}) {
    ASSERT_EQ(db.DefineRight(k, k), Result::Ok);
    ASSERT_EQ(db.GrantGroupRight("admin", k), Result::Ok);
  }
  ASSERT_EQ(db.AddUser("jefe", W("María Núñez"), "uno", {"admin"}), Result::Ok);
  ASSERT_EQ(db.AddUser("ana", "Ana", "dos", {}), Result::Ok);
  ASSERT_EQ(db.GrantUserRight("ana", "reportes"), Result::Ok);
  ASSERT_EQ(db.AddUser("luis", "Luis", "tres", {}), Result::Ok);
}

// Opens the list and applies the changes in turn, each on the list as the
// one before left it: "name=reason" a line (the opening first).
std::string ApplyChanges(const std::string& file, const std::vector<Change>& changes = Changes()) {
  UserDatabase db;
  std::string out = std::string("Open=") + ResultName(db.Open(file)) + "\n";
  for (const auto& c : changes) out += std::string(c.name) + "=" + ResultName(c.apply(db)) + "\n";
  return out;
}

// What ApplyChanges answers when every step gives `r`.
std::string AllGive(Result r, Result open = Result::Ok) {
  std::string out = std::string("Open=") + ResultName(open) + "\n";
  for (const auto& c : Changes()) out += std::string(c.name) + "=" + ResultName(r) + "\n";
  return out;
}

// The bytes of a regular file (of nothing else).
std::string Bytes(const std::string& native) {
  return std::filesystem::is_regular_file(native) ? ReadBytes(native) : "";
}

TEST_F(UserDatabaseTest, EachChangeSaysWhyItWasRefused) {
  SeedList(File());
  UserDatabase db;
  ASSERT_EQ(db.Open(File()), Result::Ok);
  const std::string before = Read();
  const struct {
    const char* what;
    std::function<Result()> change;
    Result why;
  } cases[] = {
      {"a taken login", [&] { return db.AddUser("ANA", "Otra", "x", {}); }, Result::Exists},
      {"a defined right", [&] { return db.DefineRight("Precios", "x"); }, Result::Exists},
      {"a grant held", [&] { return db.GrantGroupRight("ADMIN", "precios"); }, Result::Exists},
      {"a right held", [&] { return db.GrantUserRight("ana", "REPORTES"); }, Result::Exists},
      {"grant of no right", [&] { return db.GrantGroupRight("admin", "modcarga"); }, Result::NoSuchRight},
      {"user right of no right", [&] { return db.GrantUserRight("ana", "modcarga"); }, Result::NoSuchRight},
      {"group revoke not held", [&] { return db.RevokeGroupRight("operadores", "precios"); },
       Result::NotGranted},
      {"user revoke not held", [&] { return db.RevokeUserRight("ana", "precios"); }, Result::NotGranted},
      {"grant to nobody", [&] { return db.GrantUserRight("nadie", "precios"); }, Result::NoSuchUser},
      {"revoke of nobody", [&] { return db.RevokeUserRight("nadie", "precios"); }, Result::NoSuchUser},
      {"password of nobody", [&] { return db.SetPassword("nadie", "x"); }, Result::NoSuchUser},
      {"name of nobody", [&] { return db.SetFullName("nadie", "x"); }, Result::NoSuchUser},
      {"groups of nobody", [&] { return db.SetGroups("nadie", {}); }, Result::NoSuchUser},
      {"change of nobody",
       [&] {
         return db.ChangeUser({"nadie", "Nadie", "", {}, {}}, "x", {}, "");
       },
       Result::NoSuchUser},
      {"removal of nobody", [&] { return db.RemoveUser("nadie"); }, Result::NoSuchUser},
      {"the administrators' right", [&] { return db.RevokeGroupRight("admin", "admsistema"); },
       Result::LastAdministrator},
      {"the last administrator's groups", [&] { return db.SetGroups("jefe", {"operadores"}); },
       Result::LastAdministrator},
      {"the last administrator", [&] { return db.RemoveUser("JEFE"); }, Result::LastAdministrator},
      {"an empty password", [&] { return db.SetPassword("ana", ""); }, Result::NoPassword},
      {"a full name with a TAB", [&] { return db.SetFullName("ana", "Ana\tGil"); }, Result::NotStorable},
      {"a group with a comma", [&] { return db.SetGroups("ana", {"a,b"}); }, Result::NotStorable},
      {"a right named empty", [&] { return db.DefineRight(" ", "x"); }, Result::NotStorable},
      {"a group named with a line break", [&] { return db.GrantGroupRight("a\nb", "precios"); },
       Result::NotStorable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResultName(c.change()), std::string(ResultName(c.why))) << c.what;
    EXPECT_EQ(Read(), before) << c.what;
  }
}

// A change of a user's name, groups and password is one change: refused
// as a whole, it leaves the name and the password as they were too.
TEST_F(UserDatabaseTest, AChangeOfAUserIsStoredWholeOrNotAtAll) {
  SeedList(File());
  UserDatabase db;
  ASSERT_EQ(db.Open(File()), Result::Ok);
  const std::string before = Read();
  const userdb::User jefe = *db.FindUser("jefe");
  EXPECT_EQ(db.ChangeUser(jefe, "Otro Nombre", {"operadores"}, "nueva"), Result::LastAdministrator);
  EXPECT_EQ(Read(), before);
  EXPECT_EQ(db.FindUser("jefe")->fullName, W("María Núñez"));
  EXPECT_TRUE(db.CheckPassword("jefe", "uno"));
  ASSERT_EQ(db.ChangeUser(jefe, "Otro Nombre", {"admin", "operadores"}, ""), Result::Ok);
  UserDatabase again;
  ASSERT_EQ(again.Open(File()), Result::Ok);
  EXPECT_EQ(again.FindUser("jefe")->fullName, "Otro Nombre");
  EXPECT_EQ(again.FindUser("jefe")->groups, (std::vector<std::string>{"admin", "operadores"}));
  EXPECT_TRUE(again.CheckPassword("jefe", "uno")) << "an empty password keeps the old one";
}

// A user's form saved after another program changed the same user: only
// what the form changed is applied to the user as the file holds him at
// the save.  A group another took away (and with it a right) is not given
// back, one he added is kept; where both changed the full name or the
// password, the save is refused and the other's change stays.
TEST_F(UserDatabaseTest, ASaveAppliesOnlyWhatTheFormChanged) {
  using Groups = std::vector<std::string>;
  using Step = std::function<Result(UserDatabase&)>;
  // What another program saves: a form of the user, or a change of its own.
  auto groupsOf = [](const char* login, Groups groups) -> Step {
    return [=](UserDatabase& db) {
      const userdb::User* u = db.FindUser(login);
      return u ? db.ChangeUser(*u, u->fullName, groups, "") : Result::NoSuchUser;
    };
  };
  auto nameOf = [](const char* login, const char* name) -> Step {
    return [=](UserDatabase& db) { return db.SetFullName(login, name); };
  };
  auto passwordOf = [](const char* login, const char* password) -> Step {
    return [=](UserDatabase& db) { return db.SetPassword(login, password); };
  };
  const struct {
    const char* what;
    const char* login;     // whose form is filled
    Step another;          // while the form is open
    const char* fullName;  // what the form holds at the save
    const char* groups;    // (groups by commas)
    const char* password;
    Result result;
    std::string nameAfter;  // the user afterwards
    const char* groupsAfter;
    bool administers;
    const char* opens;  // the password that opens
    Step before = {};   // before the form is filled
  } cases[] = {
      {"a group another took away is not given back", "ana", groupsOf("ana", {"operadores"}), "Ana Gil",
       "admin,operadores", "", Result::Ok, "Ana Gil", "operadores", false, "dos"},
      {"a group another added is kept", "luis", groupsOf("luis", {"choferes"}), "Luis Paz", "", "",
       Result::Ok, "Luis Paz", "choferes", false, "tres"},
      {"a group taken away beside another's new name", "ana", nameOf("ana", "Ana B."), "Ana", "admin", "",
       Result::Ok, "Ana B.", "admin", true, "dos"},
      {"a group both took away", "ana", groupsOf("ana", {"admin"}), "Ana", "admin", "", Result::Ok, "Ana",
       "admin", true, "dos"},
      {"a group both added, in other letter case", "luis", groupsOf("luis", {"choferes"}), "Luis", "Choferes",
       "", Result::Ok, "Luis", "choferes", false, "tres"},
      {"a group added beside another's group taken away", "ana", groupsOf("ana", {"admin"}), "Ana",
       "admin,operadores,choferes", "", Result::Ok, "Ana", "admin,choferes", true, "dos"},
      {"the same new name", "ana", nameOf("ana", "Ana Gil"), "Ana Gil", "admin,operadores", "", Result::Ok,
       "Ana Gil", "admin,operadores", true, "dos"},
      {"two new names", "ana", nameOf("ana", "Ana B."), "Ana Gil", "operadores", "", Result::ChangedMeanwhile,
       "Ana B.", "admin,operadores", true, "dos"},
      {"two new passwords", "ana", passwordOf("ana", "de B"), "Ana Gil", "admin,operadores", "de A",
       Result::ChangedMeanwhile, "Ana", "admin,operadores", true, "de B"},
      {"a password another set is kept", "ana", passwordOf("ana", "de B"), "Ana Gil", "admin,operadores", "",
       Result::Ok, "Ana Gil", "admin,operadores", true, "de B"},
      {"a new password beside another's new name", "ana", nameOf("ana", "Ana B."), "Ana", "admin,operadores",
       "de A", Result::Ok, "Ana B.", "admin,operadores", true, "de A"},
      {"the last administrator, after another took the other one out", "jefe",
       groupsOf("ana", {"operadores"}), "Jefe", "operadores", "", Result::LastAdministrator, W("María Núñez"),
       "admin", true, "uno"},
      {"no longer the last administrator, after another made one", "jefe", groupsOf("luis", {"admin"}),
       "Jefe", "operadores", "", Result::Ok, "Jefe", "operadores", false, "uno",
       groupsOf("ana", {"operadores"})},
      {"a user another removed", "luis", [](UserDatabase& db) { return db.RemoveUser("luis"); }, "Luis Paz",
       "", "", Result::NoSuchUser, "", "", false, ""},
  };
  // Groups by commas, as a list.
  auto list = [](const char* groups) { return *groups ? tools::Split(groups, ',') : Groups{}; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(File());
    SeedList(File());
    UserDatabase a, b;
    ASSERT_EQ(b.Open(File()), Result::Ok);
    ASSERT_EQ(b.SetGroups("ana", {"admin", "operadores"}), Result::Ok);
    if (c.before) {
      ASSERT_EQ(ResultName(c.before(b)), std::string("Ok"));
    }
    // The form is filled from the list as it is now.
    ASSERT_EQ(a.Open(File()), Result::Ok);
    const userdb::User was = *a.FindUser(c.login);
    ASSERT_EQ(b.Reload(), Result::Ok);
    ASSERT_EQ(ResultName(c.another(b)), std::string("Ok"));
    const std::string meanwhile = ReadBytes(File());
    EXPECT_EQ(ResultName(a.ChangeUser(was, c.fullName, list(c.groups), c.password)),
              std::string(ResultName(c.result)));
    if (c.result != Result::Ok) {
      EXPECT_EQ(ReadBytes(File()), meanwhile) << "a refused save writes nothing";
    }
    UserDatabase after;
    ASSERT_EQ(after.Open(File()), Result::Ok);
    const userdb::User* u = after.FindUser(c.login);
    if (c.result == Result::NoSuchUser) {
      EXPECT_EQ(u, nullptr);
      continue;
    }
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->fullName, c.nameAfter);
    EXPECT_EQ(u->groups, list(c.groupsAfter));
    EXPECT_EQ(after.HasRight(c.login, "admsistema"), c.administers);
    EXPECT_TRUE(after.CheckPassword(c.login, c.opens));
    EXPECT_EQ(u->rights, c.login == std::string("ana") ? Groups{"reportes"} : Groups{})
        << "the user's own rights are not the form's";
    EXPECT_GE(after.AdministratorCount(), 1u);
  }
}

// Ana's record as an older program may have stored it: her full name and
// her groups (by commas) spelt with blanks the form's trim takes away.
void StoreAna(const std::string& file, const std::string& fullName, const std::string& groups) {
  std::string text = ReadBytes(file);
  const size_t at = text.find("\r\nU\tana\t") + 2, end = text.find("\r\n", at);
  auto f = tools::Split(text.substr(at, end - at), '\t');
  ASSERT_EQ(f.size(), 5u);
  text.replace(at, end - at, "U\tana\t" + fullName + "\t" + f[3] + "\t" + groups);
  WriteBytes(file, text);
}

// What a form of the user saves, read as the form reads its boxes: a box
// the operator did not touch (null) holds what it showed of the stored value.
Result SaveForm(UserDatabase& db, const userdb::User& was, const char* name, const char* groups,
                const char* password) {
  return db.ChangeUser(was, userdb::FormText(name ? name : was.fullName),
                       userdb::FormGroups(groups ? groups : userdb::GroupsText(was.groups)), password);
}

// Stored values with blanks before or after them, which the form shows and
// reads back trimmed: only what an operator typed counts as his change,
// each field changed by this form, by another operator's save meanwhile,
// or by both.  A password typed alone is stored beside another's new name.
TEST_F(UserDatabaseTest, BlanksTheFormTrimsFromStoredValuesAreNoChange) {
  using Step = std::function<Result(UserDatabase&)>;
  auto nameOf = [](const char* name) -> Step {
    return [=](UserDatabase& db) { return db.SetFullName("ana", name); };
  };
  // Another operator's form of Ana, filled while this one was open.
  auto formOf = [](const char* name, const char* groups, const char* password) -> Step {
    return [=](UserDatabase& db) { return SaveForm(db, *db.FindUser("ana"), name, groups, password); };
  };
  const struct {
    const char* what;
    std::string storedName, storedGroups;
    Step another;        // none: nobody else saved
    const char* name;    // typed in this form (null: left as shown)
    const char* groups;  // (null: left as shown)
    const char* password;
    Result result;
    std::string nameAfter, groupsAfter;
    const char* opens;
    bool administers = false;
  } cases[] = {
      {"a password beside another's new name, the name stored with a blank after", "Ana ", "",
       nameOf("Ana María"), nullptr, nullptr, "nueva", Result::Ok, "Ana María", "", "nueva"},
      {"... with a blank before", " Ana", "", nameOf("Ana María"), nullptr, nullptr, "nueva", Result::Ok,
       "Ana María", "", "nueva"},
      {"... with a no-break space after", "Ana\xA0", "", nameOf("Ana María"), nullptr, nullptr, "nueva",
       Result::Ok, "Ana María", "", "nueva"},
      {"... with two blanks after", "Ana  ", "", nameOf("Ana María"), nullptr, nullptr, "nueva", Result::Ok,
       "Ana María", "", "nueva"},
      {"a password alone keeps the stored blank",
       "Ana ",
       "",
       {},
       nullptr,
       nullptr,
       "nueva",
       Result::Ok,
       "Ana ",
       "",
       "nueva"},
      {"the name typed as it is shown is no new name",
       "Ana ",
       "",
       {},
       "Ana",
       nullptr,
       "",
       Result::Ok,
       "Ana ",
       "",
       "dos"},
      {"a new name beside another's password", "Ana ", "", formOf(nullptr, nullptr, "de B"), "Ana Gil",
       nullptr, "", Result::Ok, "Ana Gil", "", "de B"},
      {"a new name beside another's trim of the name", "Ana ", "", nameOf("Ana"), "Ana Gil", nullptr, "",
       Result::Ok, "Ana Gil", "", "dos"},
      {"the same new name, typed with a blank after", "Ana ", "", nameOf("Ana Gil"), "Ana Gil ", nullptr, "",
       Result::Ok, "Ana Gil", "", "dos"},
      {"two new names", "Ana ", "", nameOf("Ana B."), "Ana Gil", nullptr, "", Result::ChangedMeanwhile,
       "Ana B.", "", "dos"},
      {"two new passwords", "Ana ", "", formOf(nullptr, nullptr, "de B"), nullptr, nullptr, "de A",
       Result::ChangedMeanwhile, "Ana ", "", "de B"},
      {"groups stored with blanks, a password beside another's new name", "Ana", "operadores , choferes",
       nameOf("Ana María"), nullptr, nullptr, "nueva", Result::Ok, "Ana María", "operadores , choferes",
       "nueva"},
      {"a group another took away, a password here", "Ana", "operadores , choferes",
       formOf(nullptr, "choferes", ""), nullptr, nullptr, "nueva", Result::Ok, "Ana", " choferes", "nueva"},
      {"a group taken away here",
       "Ana",
       "operadores , choferes",
       {},
       nullptr,
       "operadores",
       "",
       Result::Ok,
       "Ana",
       "operadores ",
       "dos"},
      {"a group taken away here, another added one", "Ana", "operadores , choferes",
       formOf(nullptr, "operadores, choferes, admin", ""), nullptr, "operadores", "", Result::Ok, "Ana",
       "operadores ,admin", "dos", true},
      {"the groups typed again in other letter case",
       "Ana",
       "operadores , choferes",
       {},
       nullptr,
       " Operadores,CHOFERES , operadores",
       "",
       Result::Ok,
       "Ana",
       "operadores , choferes",
       "dos"},
      {"a group both took away", "Ana", "operadores , choferes", formOf(nullptr, "operadores", ""), nullptr,
       "operadores,", "", Result::Ok, "Ana", "operadores ", "dos"},
      {"the administrators' group another took away, a password here", "Ana ", "admin",
       formOf(nullptr, "", ""), nullptr, nullptr, "nueva", Result::Ok, "Ana ", "", "nueva"},
      {"an empty group part stays", "Ana ", "admin,,operadores", nameOf("Ana María"), nullptr, nullptr,
       "nueva", Result::Ok, "Ana María", "admin,,operadores", "nueva", true},
  };
  auto list = [](const std::string& groups) {
    return groups.empty() ? std::vector<std::string>{} : tools::Split(groups, ',');
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(File());
    SeedList(File());
    StoreAna(File(), c.storedName, c.storedGroups);
    UserDatabase a, b;
    ASSERT_EQ(a.Open(File()), Result::Ok);
    const userdb::User was = *a.FindUser("ana");
    ASSERT_EQ(was.fullName, c.storedName);
    if (c.another) {
      ASSERT_EQ(b.Open(File()), Result::Ok);
      ASSERT_EQ(ResultName(c.another(b)), std::string("Ok"));
    }
    const std::string meanwhile = ReadBytes(File());
    EXPECT_EQ(ResultName(SaveForm(a, was, c.name, c.groups, c.password)), std::string(ResultName(c.result)));
    if (c.result != Result::Ok) {
      EXPECT_EQ(ReadBytes(File()), meanwhile) << "a refused save writes nothing";
    }
    UserDatabase after;
    ASSERT_EQ(after.Open(File()), Result::Ok);
    const userdb::User* u = after.FindUser("ana");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->fullName, c.nameAfter);
    EXPECT_EQ(u->groups, list(c.groupsAfter));
    EXPECT_TRUE(after.CheckPassword("ana", c.opens));
    EXPECT_EQ(after.HasRight("ana", "admsistema"), c.administers);
    EXPECT_EQ(u->rights, std::vector<std::string>{"reportes"});
  }

  // A right is granted to a group the file names with a blank after it, as
  // the rights list names it; a new group so spelt is still refused.
  std::filesystem::remove(File());
  SeedList(File());
  StoreAna(File(), "Ana", "operadores ");
  UserDatabase db;
  ASSERT_EQ(db.Open(File()), Result::Ok);
  EXPECT_EQ(db.GrantGroupRight("operadores ", "precios"), Result::Ok);
  EXPECT_TRUE(db.HasRight("ana", "precios"));
  EXPECT_EQ(db.RevokeGroupRight("operadores ", "precios"), Result::Ok);
  EXPECT_FALSE(db.HasRight("ana", "precios"));
  EXPECT_EQ(db.GrantGroupRight("choferes ", "precios"), Result::NotStorable);
}

// A login, group or right named with blanks around it, or holding a
// control character, is refused by the list itself, not only by the
// dialogs that trim what is typed: " admin" beside "admin" would be a
// second user nobody could log in as.  Names the file held before stay.
TEST_F(UserDatabaseTest, NamesWithBlanksAroundOrControlsAreRefusedByTheList) {
  SeedList(File());
  UserDatabase db;
  ASSERT_EQ(db.Open(File()), Result::Ok);
  const userdb::User ana = *db.FindUser("ana");
  const std::string before = ReadBytes(File());
  const std::string bad[] = {" jefe",
                             "jefe ",
                             "\tjefe",
                             "jefe\t",
                             "\xA0jefe",
                             "jefe\xA0",
                             " ",
                             "je\x01"
                             "fe",
                             "jefe\x1F",
                             "jefe\x7F",
                             "je\x81"
                             "fe",
                             "je\x9D"
                             "fe",
                             "je\rfe",
                             "je,fe",
                             std::string("je\0fe", 5)};
  for (const std::string& name : bad) {
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_EQ(ResultName(db.AddUser(name, "Otro", "x", {})), std::string("NotStorable"));
    EXPECT_EQ(ResultName(db.AddUser("pepe", "Pepe", "x", {name})), std::string("NotStorable"));
    EXPECT_EQ(ResultName(db.ChangeUser(ana, "Ana", {name}, "")), std::string("NotStorable"));
    EXPECT_EQ(ResultName(db.SetGroups("ana", {name})), std::string("NotStorable"));
    EXPECT_EQ(ResultName(db.GrantGroupRight(name, "precios")), std::string("NotStorable"));
    EXPECT_EQ(ResultName(db.DefineRight(name, "x")), std::string("NotStorable"));
    EXPECT_EQ(ReadBytes(File()), before);
  }
  // A login with blanks around names nobody else either.
  EXPECT_EQ(db.SetFullName(" jefe", "Otro"), Result::NoSuchUser);
  EXPECT_FALSE(db.CheckPassword(" jefe", "uno"));
  EXPECT_EQ(ReadBytes(File()), before);
  ASSERT_EQ(db.Users().size(), 3u);

  for (const char* good : {"José Pérez", "ñandú", "o'brien", "MÜLLER-2"})
    EXPECT_EQ(db.AddUser(W(good), "x", "p", {W(good)}), Result::Ok) << good;

  // A group a hand-made file holds with a blank before it stays through a
  // save that leaves it alone.
  { std::ofstream(File(), std::ios::binary) << "OSTREVO-USUARIOS\t1\r\nU\tana\tAna\t$x\t viejo,otros\r\n"; }
  ASSERT_EQ(db.Reload(), Result::Ok);
  const userdb::User old = *db.FindUser("ana");
  ASSERT_EQ(db.ChangeUser(old, "Ana Gil", old.groups, ""), Result::Ok);
  EXPECT_EQ(ReadBytes(File()), "OSTREVO-USUARIOS\t1\r\nU\tana\tAna Gil\t$x\t viejo,otros\r\n");
  ASSERT_EQ(db.ChangeUser(*db.FindUser("ana"), "Ana Gil", {"otros"}, ""), Result::Ok);
  EXPECT_EQ(db.FindUser("ana")->groups, std::vector<std::string>{"otros"}) << "and goes when taken away";
}

// A list file that cannot be read, or that is no user list, is never
// overwritten: every change gives the reason, and the file stays as it was.
TEST_F(UserDatabaseTest, AFileItCannotReadOrDoesNotKnowIsNeverOverwritten) {
  const struct {
    const char* what;
    std::function<void()> make;
    Result why;
  } cases[] = {
      {"other text", [&] { std::ofstream(File(), std::ios::binary) << "usuario=clave\r\n"; },
       Result::NotUserList},
      {"binary", [&] { std::ofstream(File(), std::ios::binary) << "\x01\x02garbage"; }, Result::NotUserList},
      {"a folder", [&] { std::filesystem::create_directory(File()); }, Result::Unreadable},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0); }, Result::Unreadable},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(File());
    c.make();
    const std::string before = Bytes(File());
    EXPECT_EQ(ApplyChanges(File()), AllGive(c.why, c.why)) << c.what;
    EXPECT_EQ(Bytes(File()), before) << c.what;
    struct stat st {};
    EXPECT_EQ(::lstat(File().c_str(), &st), 0);
    if (std::string(c.what) == "a FIFO") {
      EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO stays a FIFO";
    }
  }
}

// Another program holds the list (it stopped while it held it): every
// change gives that reason after the bounded wait, and the list stays as
// it was.  The changes wait side by side, so the test waits once.
TEST_F(UserDatabaseTest, AListThatAnotherProgramHoldsIsToldAsSuch) {
  SeedList(File());
  const std::string before = Read();
  testing_support::StoppedHolder holder([&](const std::function<void()>& held) {
    osfile::FileLock lock(File());
    if (lock.locked()) held();
  });
  ASSERT_TRUE(holder.started());
  std::vector<std::future<std::string>> running;
  for (const auto& c : Changes())
    running.push_back(std::async(std::launch::async, [&] {
      UserDatabase db;
      if (db.Open(File()) != Result::Ok) return std::string("not opened");
      return std::string(ResultName(c.apply(db)));
    }));
  for (size_t i = 0; i < running.size(); ++i) EXPECT_EQ(running[i].get(), "Busy") << Changes()[i].name;
  EXPECT_EQ(Read(), before);
  holder.End();
  EXPECT_EQ(ApplyChanges(File()), AllGive(Result::Ok)) << "the list is free again";
}

// A list this user may read but not write: every change says it cannot be
// written, whether the list itself or the lock that guards it is the
// other user's; one this user may not read says so.  Nothing changes.
TEST_F(UserDatabaseTest, AListOfAnotherUserIsToldAsNotWritableOrUnreadable) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make another user's files";
  std::filesystem::permissions(dir_, std::filesystem::perms::all);
  const struct {
    const char* what;
    mode_t list, lock;
    std::string expected;
  } cases[] = {
      {"a read-only list", 0644, 0644, AllGive(Result::NotWritable)},
      {"a lock file he may not open", 0666, 0600, AllGive(Result::NotWritable)},
      {"a list he may not read", 0600, 0644, AllGive(Result::Unreadable, Result::Unreadable)},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(File());
    SeedList(File());
    { std::ofstream(File() + ".lck"); }
    ASSERT_EQ(::chmod(File().c_str(), c.list), 0);
    ASSERT_EQ(::chmod((File() + ".lck").c_str(), c.lock), 0);
    const std::string before = Read();
    testing_support::ChildRun how;
    how.asOtherUser = true;
    EXPECT_EQ(testing_support::RunInChild([&] { return ApplyChanges(File()); }, how).value_or("never ended"),
              c.expected)
        << c.what;
    EXPECT_EQ(Read(), before) << c.what;
  }
}

// The list's text with the password hashes left out (each hash has its
// own salt), to compare lists that the same changes made.
std::string WithoutHashes(const std::string& text) {
  std::string out;
  for (const std::string& line : tools::Split(text, '\n')) {
    auto f = tools::Split(line, '\t');
    if (f.size() == 5 && f[0] == "U") f[3] = "<hash>";
    for (size_t i = 0; i < f.size(); ++i) out += (i ? "\t" : "") + f[i];
    out += "\n";
  }
  return out;
}

// The list in every odd place, as root and as another user: where the
// place holds a regular file, every change goes through to that file and
// nothing else; where it holds something else (instead of the list or of
// its lock file), every change gives its reason at once and nothing
// planted changes.
TEST_F(UserDatabaseTest, EveryChangeInEveryOddPlace) {
  const std::string name = "OstrevoUsuarios.db";
  SeedList(File());
  const std::string seed = Read();
  // What the changes make of the seed in a plain folder.
  const std::string done = Path("hecho.db");
  { std::ofstream(done, std::ios::binary) << seed; }
  ASSERT_EQ(ApplyChanges(done), AllGive(Result::Ok));
  const std::string expected = WithoutHashes(Bytes(done));
  std::vector<uid_t> users{::geteuid()};
  if (::geteuid() == 0) users.push_back(testing_support::kOtherUser);
  std::filesystem::permissions(dir_, std::filesystem::perms::all);
  int n = 0;
  for (const std::string& plantAt : {name, name + ".lck"})
    for (uid_t user : users) {
      const std::string scratch = Path("lugares" + std::to_string(++n));
      std::filesystem::create_directory(scratch);
      std::filesystem::permissions(scratch, std::filesystem::perms::all);
      testing_support::OddPlaceOptions options;
      options.name = name;
      options.content = seed;
      options.plantAt = plantAt;
      options.stepUser = user;
      for (const auto& place : testing_support::MakeOddPlaces(scratch, options)) {
        const std::string where = place.label + " (" + plantAt + ", uid " + std::to_string(user) + ")";
        const std::string planted = testing_support::PlantedState(place);
        const std::string list = place.suiteFolder + "\\" + name;
        testing_support::ChildRun how;
        how.asOtherUser = user != ::geteuid();
        how.limit = std::chrono::seconds(20);
        const std::string got =
            testing_support::RunInChild([&] { return ApplyChanges(list); }, how).value_or("never ended");
        if (place.outcome == testing_support::OddOutcome::RealFile) {
          EXPECT_EQ(got, AllGive(Result::Ok)) << where;
          EXPECT_EQ(WithoutHashes(Bytes(place.target)), expected) << where;
        } else if (plantAt == name) {
          // Something else than a file where the list should be, or a list
          // in a sticky folder that only its owner may replace.
          const bool readable = place.kind == testing_support::OddKind::OthersFileSticky;
          EXPECT_EQ(got,
                    readable ? AllGive(Result::NotWritable) : AllGive(Result::Unreadable, Result::Unreadable))
              << where;
          if (readable) {
            EXPECT_EQ(Bytes(place.target), seed) << where;
          }
        } else {
          // Something else than a regular file where the list's lock goes.
          EXPECT_EQ(got, AllGive(Result::NotWritable)) << where;
          EXPECT_EQ(Bytes(place.target), seed) << where;
        }
        EXPECT_EQ(testing_support::PlantedState(place), planted) << where;
      }
    }
}

TEST_F(UserDatabaseTest, RecordsOfANewerFormatAreKept) {
  { std::ofstream(File(), std::ios::binary) << "OSTREVO-USUARIOS\t1\r\nR\treportes\tR\r\nX\tfuturo\t1\r\n"; }
  UserDatabase db;
  ASSERT_EQ(db.Open(File()), Result::Ok);
  ASSERT_EQ(db.AddUser("ana", "Ana", "p", {}), Result::Ok);
  EXPECT_NE(Read().find("X\tfuturo\t1\r\n"), std::string::npos);
  EXPECT_TRUE(db.RightDefined("REPORTES"));
}

}  // namespace
