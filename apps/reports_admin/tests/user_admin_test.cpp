// The user-administration dialog on the offscreen platform: each change
// the user list refuses is told with its own reason, for real causes (a
// login taken, the last administrator, the list held by another process,
// a list the user may not write, one that cannot be read), and the list
// stays as it was.  Message boxes are answered from a script; the user form
// is filled as a user would fill it.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/reports_admin/access_control.h"
#include "apps/reports_admin/access_dialogs.h"
#include "apps/reports_admin/logic/user_database.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "test_support/child_run.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

namespace {

using userdb::Result;

// This process with the other user's effective ids for the object's
// lifetime (root keeps its saved ids, so it comes back): for a step that
// must meet the file modes root ignores, run where the windows are.
class OtherUserForAWhile {
 public:
  OtherUserForAWhile() {
    groups_.resize(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    if (::getgroups(static_cast<int>(groups_.size()), groups_.data()) < 0) groups_.clear();
    ok_ = ::setgroups(0, nullptr) == 0 && ::setegid(testing_support::kOtherGroup) == 0 &&
          ::seteuid(testing_support::kOtherUser) == 0;
  }
  ~OtherUserForAWhile() {
    if (::seteuid(0) != 0 || ::setegid(0) != 0 || ::setgroups(groups_.size(), groups_.data()) != 0)
      std::abort();
  }
  OtherUserForAWhile(const OtherUserForAWhile&) = delete;
  OtherUserForAWhile& operator=(const OtherUserForAWhile&) = delete;
  bool ok() const { return ok_; }

 private:
  std::vector<gid_t> groups_;
  bool ok_ = false;
};

class UserAdminTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Chdir();
    // The other user reaches the list too.
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
  }
  std::string List() const { return Path("OstrevoUsuarios.db"); }
  std::string Bytes() const { return std::filesystem::is_regular_file(List()) ? ReadBytes(List()) : ""; }
  // An administrator, an operator, and one more.
  void Seed() {
    std::filesystem::remove_all(List());
    std::filesystem::remove(List() + ".lck");
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(List()), Result::Ok);
    for (const char* k : {"reportes", "precios", "admsistema"}) {
      ASSERT_EQ(db.DefineRight(k, k), Result::Ok);
      ASSERT_EQ(db.GrantGroupRight("admin", k), Result::Ok);
    }
    ASSERT_EQ(db.AddUser("jefe", W("María Núñez"), "uno", {"admin"}), Result::Ok);
    ASSERT_EQ(db.AddUser("ana", "Ana", "dos", {"operadores"}), Result::Ok);
    ASSERT_EQ(db.AddUser("luis", "Luis", "tres", {}), Result::Ok);
  }
  // The list as the other user may read but not write it (its lock file
  // too, so that the lock is taken and the save is what fails).
  void ReadOnlyForTheOtherUser() {
    { std::ofstream(List() + ".lck"); }
    ASSERT_EQ(::chmod(List().c_str(), 0644), 0);
    ASSERT_EQ(::chmod((List() + ".lck").c_str(), 0644), 0);
  }

  // Fills the next user form that opens and presses its "&Aceptar".
  void AnswerForm(const std::string& login, const std::string& fullName, const std::string& groups,
                  const std::string& password) {
    form_ = std::make_unique<QTimer>();
    form_->setInterval(10);
    QObject::connect(form_.get(), &QTimer::timeout, [=, this] {
      auto* d = qobject_cast<UserFormDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      form_->stop();
      auto* user = d->findChild<QLineEdit*>("txtUsuario");
      if (!user->isReadOnly()) user->setText(ui::Q(login));
      d->findChild<QLineEdit*>("txtNombre")->setText(ui::Q(fullName));
      d->findChild<QLineEdit*>("txtGrupos")->setText(ui::Q(groups));
      d->findChild<QLineEdit*>("txtClave")->setText(ui::Q(password));
      d->findChild<QLineEdit*>("txtRepetir")->setText(ui::Q(password));
      d->findChild<QPushButton*>("cmdAceptar")->click();
    });
    form_->start();
  }
  static void Select(UserAdminDialog& dialog, const std::string& login) {
    auto* list = dialog.findChild<QListWidget*>("lstUsuarios");
    for (int i = 0; i < list->count(); ++i)
      if (ui::S(list->item(i)->data(Qt::UserRole).toString()) == login) list->setCurrentRow(i);
  }
  // Ticks or unticks a right of the group shown, as a click on its box would.
  static void SetRight(UserAdminDialog& dialog, const std::string& key, bool on) {
    auto* rights = dialog.findChild<QListWidget*>("lstDerechos");
    for (int i = 0; i < rights->count(); ++i)
      if (ui::S(rights->item(i)->data(Qt::UserRole).toString()) == key)
        rights->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }

  std::unique_ptr<QTimer> form_;
};

TEST_F(UserAdminTest, EachRefusedChangeIsToldWithItsReason) {
  const std::string busy =
      W("otro programa está usando el archivo de usuarios. Intente nuevamente en unos momentos.");
  const std::string lastAdmin = W("debe quedar al menos un usuario que administre usuarios.");
  const std::string notWritable =
      W("el archivo de usuarios no puede escribirse desde este usuario (falta permiso, o el disco no lo "
        "admite).");
  const std::string gone = W("el usuario ya no existe (otro programa pudo haberlo eliminado).");
  const std::string question = W("¿Eliminar el usuario ");
  const bool root = ::geteuid() == 0;

  struct Case {
    const char* what;
    std::string current = "jefe";                       // the user logged in
    std::function<void()> before = {};                  // before the dialog is made
    std::function<void()> meanwhile = {};               // after it is made
    std::function<void(UserAdminDialog&)> action = {};  // what the user does
    std::vector<ui::MsgResult> answers = {ui::MsgResult::Ok};
    std::vector<std::string> shown = {};
    bool asOtherUser = false;
    bool holdLock = false;
  };
  auto removeLuis = [&] {
    userdb::UserDatabase other;
    ASSERT_EQ(other.Open(List()), Result::Ok);
    ASSERT_EQ(other.RemoveUser("luis"), Result::Ok);
  };
  auto addPepe = [&](UserAdminDialog& d) {
    AnswerForm("pepe", "Pepe", "", "x");
    d.NewUser();
  };
  const Case cases[] = {
      {.what = "a login taken",
       .action =
           [&](UserAdminDialog& d) {
             AnswerForm("ANA", "Otra Ana", "", "x");
             d.NewUser();
           },
       .shown = {W("No se pudo agregar el usuario ANA: ya existe un usuario con ese nombre.")}},
      {.what = "a new user while another program holds the list",
       .action = addPepe,
       .shown = {W("No se pudo agregar el usuario pepe: ") + busy},
       .holdLock = true},
      {.what = "a new user on a list this user may not write",
       .before = [&] { ReadOnlyForTheOtherUser(); },
       .action = addPepe,
       .shown = {W("No se pudo agregar el usuario pepe: ") + notWritable},
       .asOtherUser = true},
      {.what = "the last administrator out of his group",
       .action =
           [&](UserAdminDialog& d) {
             Select(d, "jefe");
             AnswerForm("", "Otro Nombre", "operadores", "nueva");
             d.EditUser();
           },
       .shown = {W("No se pudo modificar el usuario jefe: ") + lastAdmin}},
      {.what = "a change on a list this user may not write",
       .before = [&] { ReadOnlyForTheOtherUser(); },
       .action =
           [&](UserAdminDialog& d) {
             Select(d, "ana");
             AnswerForm("", "Ana Gil", "operadores", "");
             d.EditUser();
           },
       .shown = {W("No se pudo modificar el usuario ana: ") + notWritable},
       .asOtherUser = true},
      {.what = "a change of a user another program removed",
       .meanwhile = removeLuis,
       .action =
           [&](UserAdminDialog& d) {
             Select(d, "luis");
             d.EditUser();
           },
       .shown = {W("No se pudo modificar el usuario luis: ") + gone}},
      {.what = "the last administrator removed",
       .current = "ana",
       .action =
           [&](UserAdminDialog& d) {
             Select(d, "jefe");
             d.DeleteUser();
           },
       .answers = {ui::MsgResult::Yes, ui::MsgResult::Ok},
       .shown = {question + "jefe?", W("No se pudo eliminar el usuario jefe: ") + lastAdmin}},
      {.what = "a removal of a user another program removed",
       .meanwhile = removeLuis,
       .action =
           [&](UserAdminDialog& d) {
             Select(d, "luis");
             d.DeleteUser();
           },
       .answers = {ui::MsgResult::Yes, ui::MsgResult::Ok},
       .shown = {question + "luis?", W("No se pudo eliminar el usuario luis: ") + gone}},
      {.what = "the administrators' right taken away",
       .action = [&](UserAdminDialog& d) { SetRight(d, "admsistema", false); },
       .shown = {W("No se pudo quitar el derecho admsistema al grupo admin: ") + lastAdmin}},
      {.what = "a right granted on a list this user may not write",
       .before =
           [&] {
             userdb::UserDatabase other;
             ASSERT_EQ(other.Open(List()), Result::Ok);
             ASSERT_EQ(other.RevokeGroupRight("admin", "precios"), Result::Ok);
             ReadOnlyForTheOtherUser();
           },
       .action = [&](UserAdminDialog& d) { SetRight(d, "precios", true); },
       .shown = {W("No se pudo otorgar el derecho precios al grupo admin: ") + notWritable},
       .asOtherUser = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asOtherUser && !root) continue;  // only root can make another user's files
    Seed();
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(List()), Result::Ok);
    if (c.before) c.before();
    UserAdminDialog admin(nullptr, db, c.current);
    if (c.meanwhile) c.meanwhile();
    const std::string before = Bytes();
    testing_support::StoppedHolder holder([&](const std::function<void()>& held) {
      if (!c.holdLock) return;
      osfile::FileLock lock(List());
      if (lock.locked()) held();
    });
    ASSERT_EQ(holder.started(), c.holdLock);
    ui::MessageScript script(c.answers);
    {
      std::unique_ptr<OtherUserForAWhile> other;
      if (c.asOtherUser) {
        other = std::make_unique<OtherUserForAWhile>();
        ASSERT_TRUE(other->ok());
      }
      c.action(admin);
    }
    std::vector<std::string> shown;
    for (const auto& m : script.shown()) shown.push_back(m.text);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(script.unanswered(), 0);
    EXPECT_EQ(Bytes(), before) << "the list stays as it was";
    form_.reset();
  }
}

// A change that goes through shows no box, and the dialog lists it.
TEST_F(UserAdminTest, AChangeThatGoesThroughIsListedWithoutABox) {
  Seed();
  userdb::UserDatabase db;
  ASSERT_EQ(db.Open(List()), Result::Ok);
  UserAdminDialog admin(nullptr, db, "jefe");
  ui::MessageScript script;
  AnswerForm("pepe", "Pepe", "operadores", "x");
  admin.NewUser();
  EXPECT_TRUE(script.shown().empty());
  userdb::UserDatabase again;
  ASSERT_EQ(again.Open(List()), Result::Ok);
  ASSERT_NE(again.FindUser("pepe"), nullptr);
  EXPECT_TRUE(again.CheckPassword("pepe", "x"));
  auto* list = admin.findChild<QListWidget*>("lstUsuarios");
  EXPECT_EQ(list->count(), 4);
}

// A list that cannot be read, or that is no user list, is not shown as a
// list without users: the administration says why and does not open.
TEST_F(UserAdminTest, AListThatCannotBeReadIsToldBeforeTheDialog) {
  const struct {
    const char* what;
    std::function<void()> make;
    std::string shown;
  } cases[] = {
      {"a folder", [&] { std::filesystem::create_directory(List()); },
       W("No se pueden administrar los usuarios: no se pudo leer el archivo de usuarios.")},
      {"other text", [&] { std::ofstream(List(), std::ios::binary) << "usuario=clave\r\n"; },
       W("No se pueden administrar los usuarios: el archivo de usuarios está dañado o no es un archivo de "
         "usuarios; no se lo modificó.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Seed();
    AccessControl access;
    ASSERT_TRUE(access.OpenUserDatabase(List()));
    std::filesystem::remove(List());
    c.make();
    const std::string before = Bytes();
    ui::MessageScript script({ui::MsgResult::Ok});
    EXPECT_FALSE(access.ManageUsers());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, c.shown);
    EXPECT_EQ(script.unanswered(), 0);
    EXPECT_EQ(Bytes(), before);
  }
}

}  // namespace

namespace {

// The login and the first administrator say why the list failed them
// instead of taking it for a wrong password or an empty list.
TEST_F(UserAdminTest, TheLoginAndTheFirstAdministratorSayWhyTheListFailed) {
  const bool root = ::geteuid() == 0;
  {
    SCOPED_TRACE("a list that cannot be read");
    Seed();
    AccessControl access;
    ASSERT_TRUE(access.OpenUserDatabase(List()));
    std::filesystem::remove(List());
    std::filesystem::create_directory(List());
    ui::MessageScript script({ui::MsgResult::Ok});
    EXPECT_FALSE(access.Login("Pellamar", "Ingrese", true));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text,
              W("No se puede ingresar al sistema: no se pudo leer el archivo de usuarios."));
    EXPECT_TRUE(access.CurrentUser().empty());
    std::filesystem::remove(List());
  }
  if (!root) return;  // only root can make another user's files
  SCOPED_TRACE("a list without users that this user may not write");
  {
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(List()), Result::Ok);
    ASSERT_EQ(db.DefineRight("admsistema", "admsistema"), Result::Ok);
  }
  ReadOnlyForTheOtherUser();
  const std::string before = Bytes();
  AccessControl access;
  ASSERT_TRUE(access.OpenUserDatabase(List()));
  ui::MessageScript script({ui::MsgResult::Ok, ui::MsgResult::Ok});
  AnswerForm("jefe", "Jefe", "", "clave");
  {
    OtherUserForAWhile other;
    ASSERT_TRUE(other.ok());
    EXPECT_FALSE(access.Login("Pellamar", "Ingrese", true));
  }
  ASSERT_EQ(script.shown().size(), 2u);
  EXPECT_EQ(
      script.shown()[1].text,
      W("No se pudo crear el usuario administrador jefe: el archivo de usuarios no puede escribirse desde "
        "este usuario (falta permiso, o el disco no lo admite)."));
  EXPECT_EQ(script.shown()[1].title, "Pellamar");
  EXPECT_TRUE(access.CurrentUser().empty());
  EXPECT_EQ(Bytes(), before);
}

}  // namespace

namespace {

// The form's boxes trim what they hold as a text box does; the list reads
// what the form showed of a stored value by the same rule, for every byte
// a stored value may begin or end with.
TEST(UserFormText, TheListTrimsStoredValuesAsTheFormsBoxesDo) {
  for (int c = 1; c < 256; ++c) {
    const std::string b(1, static_cast<char>(c));
    for (const std::string& stored : {b + "Ana" + b, b + b + "Ana", "A" + b + "a", b}) {
      SCOPED_TRACE(testing::PrintToString(stored));
      EXPECT_EQ(userdb::FormText(stored), ui::S(ui::Q(stored).trimmed()));
    }
  }
}

// The user form saved after another operator, in a program of his own,
// changed the same user while the form was open: the save gives back no
// group (and so no right) he took away and keeps one he added; where both
// changed the full name, it says so and keeps his.
TEST_F(UserAdminTest, ASaveKeepsWhatAnotherOperatorChangedMeanwhile) {
  using Groups = std::vector<std::string>;
  const struct {
    const char* what;
    const char* login;
    std::function<Result(userdb::UserDatabase&)> another;  // in his program
    std::optional<std::string> fullName;                   // typed in the form (none: left as shown)
    std::vector<std::string> shown;
    std::string fullNameAfter;
    Groups groupsAfter;
    bool administers;
    std::string stored = "";       // the user's full name before (empty: as seeded)
    const char* password = "";     // typed in the form
    const char* opens = nullptr;   // the password that opens afterwards
    std::string storedLogin = "";  // Luis's login as an older program stored it
  } cases[] = {
      {"the administrators' group taken away",
       "ana",
       [](userdb::UserDatabase& b) { return b.SetGroups("ana", {"operadores"}); },
       "Ana Gil",
       {},
       "Ana Gil",
       {"operadores"},
       false},
      {"a group added",
       "luis",
       [](userdb::UserDatabase& b) { return b.SetGroups("luis", {"choferes"}); },
       "Luis Paz",
       {},
       "Luis Paz",
       {"choferes"},
       false},
      {"the full name changed by both",
       "ana",
       [](userdb::UserDatabase& b) { return b.SetFullName("ana", "Ana B."); },
       "Ana Gil",
       {W("No se pudo modificar el usuario ana: otro operador modificó el usuario mientras tanto, y cambió "
          "el "
          "mismo dato. No se guardó ningún cambio: ábralo de nuevo para ver cómo quedó.")},
       "Ana B.",
       {"admin", "operadores"},
       true},
      // The form shows a stored full name trimmed: that is no change of
      // the operator's, so a password typed alone is stored beside the
      // other operator's new name.
      {"a password alone, the name stored with a blank after it",
       "ana",
       [](userdb::UserDatabase& b) { return b.SetFullName("ana", W("Ana María")); },
       std::nullopt,
       {},
       W("Ana María"),
       {"admin", "operadores"},
       true,
       "Ana ",
       "nueva",
       "nueva"},
      {"a password alone, the name stored with blanks around it",
       "luis",
       [](userdb::UserDatabase& b) { return b.SetFullName("luis", "Luis Paz"); },
       std::nullopt,
       {},
       "Luis Paz",
       {},
       false,
       " Luis\xA0",
       "nueva",
       "nueva"},
      // A login an older program let through, which a new user could not
      // take: his form, where it cannot be typed, saves all the same.
      {"a login of an older program",
       "luis\x7F",
       [](userdb::UserDatabase& b) { return b.SetFullName("luis\x7F", "Luis Paz"); },
       std::nullopt,
       {},
       "Luis Paz",
       {},
       false,
       "",
       "nueva",
       "nueva",
       "luis\x7F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Seed();
    {
      userdb::UserDatabase db;
      ASSERT_EQ(db.Open(List()), Result::Ok);
      ASSERT_EQ(db.SetGroups("ana", {"admin", "operadores"}), Result::Ok);
      if (!c.stored.empty()) {
        ASSERT_EQ(db.SetFullName(c.login, c.stored), Result::Ok);
      }
    }
    if (!c.storedLogin.empty()) {
      std::string text = ReadBytes(List());
      text.replace(text.find("\tluis\t"), 6, "\t" + c.storedLogin + "\t");
      WriteBytes(List(), text);
    }
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(List()), Result::Ok);
    UserAdminDialog admin(nullptr, db, "jefe");
    Select(admin, c.login);
    ui::MessageScript script(std::vector<ui::MsgResult>(c.shown.size(), ui::MsgResult::Ok));
    std::string loadedGroups, another;
    // Once the form shows the user, the other operator saves his change;
    // then only the full name is typed.
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* d = qobject_cast<UserFormDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      timer.stop();
      loadedGroups = ui::S(d->findChild<QLineEdit*>("txtGrupos")->text());
      another = testing_support::RunInChild([&] {
                  userdb::UserDatabase b;
                  if (b.Open(List()) != Result::Ok) return std::string("not opened");
                  return std::string(c.another(b) == Result::Ok ? "Ok" : "refused");
                }).value_or("never ended");
      if (c.fullName) d->findChild<QLineEdit*>("txtNombre")->setText(ui::Q(*c.fullName));
      d->findChild<QLineEdit*>("txtClave")->setText(ui::Q(c.password));
      d->findChild<QLineEdit*>("txtRepetir")->setText(ui::Q(c.password));
      d->findChild<QPushButton*>("cmdAceptar")->click();
    });
    timer.start();
    admin.EditUser();
    EXPECT_EQ(another, "Ok");
    EXPECT_EQ(loadedGroups, c.login == std::string("ana") ? "admin, operadores" : "");
    std::vector<std::string> shown;
    for (const auto& m : script.shown()) shown.push_back(m.text);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(script.unanswered(), 0);
    userdb::UserDatabase after;
    ASSERT_EQ(after.Open(List()), Result::Ok);
    const userdb::User* u = after.FindUser(c.login);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->fullName, c.fullNameAfter);
    EXPECT_EQ(u->groups, c.groupsAfter);
    EXPECT_EQ(after.HasRight(c.login, "admsistema"), c.administers);
    if (c.opens) {
      EXPECT_TRUE(after.CheckPassword(c.login, c.opens));
    }
    // The dialog lists the user as the file holds him.
    auto* list = admin.findChild<QListWidget*>("lstUsuarios");
    bool listed = false;
    for (int i = 0; i < list->count(); ++i)
      listed = listed || ui::S(list->item(i)->text()) == c.login + (" - " + c.fullNameAfter);
    EXPECT_TRUE(listed);
  }
}

}  // namespace
