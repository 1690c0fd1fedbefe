// What is typed into the user forms and the login is what the user list
// keeps and compares, or nothing: a login, a name, a group or a password
// holding a character that Windows-1252 cannot hold is refused with a
// message that names it, stays in its box, and the list's bytes stay as
// they were; a password is never checked in a lossy form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "apps/reports_admin/access_control.h"
#include "apps/reports_admin/access_dialogs.h"
#include "apps/reports_admin/logic/user_database.h"
#include "core/base/win1252.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

namespace {

using userdb::Result;

QString U8(const std::string& utf8) { return QString::fromStdString(utf8); }

class TypedUsersTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Chdir();
  }
  std::string List() const { return Path("OstrevoUsuarios.db"); }
  std::string Bytes() const {
    return std::filesystem::is_regular_file(List()) ? ReadBytes(List()) : "<none>";
  }
  void Seed() {
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(List()), Result::Ok);
    ASSERT_EQ(db.DefineRight("admsistema", "admsistema"), Result::Ok);
    ASSERT_EQ(db.GrantGroupRight("admin", "admsistema"), Result::Ok);
    ASSERT_EQ(db.AddUser("jefe", "Jefe", "uno", {"admin"}), Result::Ok);
  }
};

// The boxes of a user form as the operator leaves them (UTF-8).
struct Typed {
  std::string login, fullName, groups, password;
};

// Fills the next user form and presses "&Aceptar"; a form still up after
// it (refused) is noted with what its boxes hold, then cancelled.
class FormAnswer {
 public:
  explicit FormAnswer(const Typed& t) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, t] {
      auto* d = qobject_cast<UserFormDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      timer_.stop();
      const auto box = [d](const char* name) { return d->findChild<QLineEdit*>(name); };
      if (!box("txtUsuario")->isReadOnly()) box("txtUsuario")->setText(U8(t.login));
      box("txtNombre")->setText(U8(t.fullName));
      box("txtGrupos")->setText(U8(t.groups));
      box("txtClave")->setText(U8(t.password));
      box("txtRepetir")->setText(U8(t.password));
      d->findChild<QPushButton*>("cmdAceptar")->click();
      if (!d->isVisible()) return;
      stayedUp_ = true;
      for (const char* name : {"txtUsuario", "txtNombre", "txtGrupos", "txtClave"})
        kept_.push_back(box(name)->text().toStdString());
      if (QWidget* f = d->focusWidget()) focus_ = f->objectName().toStdString();
      d->reject();
    });
    timer_.start();
  }
  bool stayedUp() const { return stayedUp_; }
  const std::vector<std::string>& kept() const { return kept_; }
  const std::string& focus() const { return focus_; }

 private:
  QTimer timer_;
  bool stayedUp_ = false;
  std::vector<std::string> kept_;
  std::string focus_;
};

TEST_F(TypedUsersTest, NewUsersAreStoredAsTypedOrRefusedNamingTheCharacter) {
  Seed();
  const struct {
    const char* why;
    Typed typed;
    const char* refusedBox;  // nullptr: stored
    const char* named;       // the character's number in the message
  } cases[] = {
      {"AltGr+Shift+l in the login", {"Łucja", "Lucía Pérez", "", "clave"}, "txtUsuario", "U+0141"},
      {"AltGr+Shift+h in the login", {"Ħugo", "Hugo", "", "clave"}, "txtUsuario", "U+0126"},
      {"AltGr+l in the full name", {"lucia", "Lucía ł", "", "clave"}, "txtNombre", "U+0142"},
      {"AltGr+t in a group", {"tomas", "Tomás", "operadores, turno ŧ", "clave"}, "txtGrupos", "U+0167"},
      {"AltGr+h and AltGr+g in the password", {"hugo", "Hugo", "", "€ñħ1Aŋæ¢"}, "txtClave", "U+0127"},
      {"letters and signs of the code page",
       {"núñez", "José Núñez € ¢", "operadores", "€ñ1Aæ¢"},
       nullptr,
       ""},
      {"a literal ? where AltGr letters were", {"pablo", "Pablo ?", "", "€ñ?1A?æ¢"}, nullptr, ""},
      {"n and a combining tilde", {"n\xCC\x83o\xC3\xB1o", "Ñoño", "", "clave"}, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(List()), Result::Ok);
    const std::string before = Bytes();
    ui::MessageScript told;
    FormAnswer form(c.typed);
    {
      UserAdminDialog admin(nullptr, db, "jefe");
      admin.NewUser();
    }
    if (c.refusedBox) {
      EXPECT_EQ(Bytes(), before);
      EXPECT_TRUE(form.stayedUp());
      EXPECT_EQ(form.kept(), (std::vector<std::string>{c.typed.login, c.typed.fullName, c.typed.groups,
                                                       c.typed.password}));
      EXPECT_EQ(form.focus(), c.refusedBox);
      ASSERT_EQ(told.shown().size(), 1u);
      EXPECT_EQ(told.shown()[0].utf8.rfind("No se pued", 0), 0u) << told.shown()[0].utf8;
      EXPECT_NE(told.shown()[0].utf8.find(c.named), std::string::npos) << told.shown()[0].utf8;
      continue;
    }
    EXPECT_TRUE(told.shown().empty()) << told.shown()[0].utf8;
    userdb::UserDatabase after;
    ASSERT_EQ(after.Open(List()), Result::Ok);
    const std::string login = *ui::Typed(U8(c.typed.login)).text;
    const userdb::User* u = after.FindUser(login);
    ASSERT_NE(u, nullptr) << c.typed.login;
    EXPECT_EQ(u->fullName, *ui::Typed(U8(c.typed.fullName)).text);
    EXPECT_TRUE(after.CheckPassword(login, W(c.typed.password)));
    EXPECT_FALSE(after.CheckPassword(login, W(c.typed.password) + "?"));
  }
}

// A user's own form: a new full name or password that the list cannot
// keep leaves the user as he was.
TEST_F(TypedUsersTest, AChangedUserIsStoredAsTypedOrNotAtAll) {
  Seed();
  userdb::UserDatabase db;
  ASSERT_EQ(db.Open(List()), Result::Ok);
  const std::string before = Bytes();
  ui::MessageScript told;
  for (const Typed& t : {Typed{"", "Jefe ł", "admin", ""}, Typed{"", "Jefe", "admin", "nueva ŋ"}}) {
    FormAnswer form(t);
    UserAdminDialog admin(nullptr, db, "jefe");
    admin.findChild<QListWidget*>("lstUsuarios")->setCurrentRow(0);
    admin.EditUser();
    EXPECT_TRUE(form.stayedUp());
  }
  EXPECT_EQ(Bytes(), before);
  ASSERT_EQ(told.shown().size(), 2u);
  EXPECT_NE(told.shown()[0].utf8.find("\"\xC5\x82\" (U+0142)"), std::string::npos);
  EXPECT_NE(told.shown()[1].utf8.find("\"\xC5\x8B\" (U+014B)"), std::string::npos);
}

// The first administrator's password set through the form, then the
// logins typed, each in the dialog's three tries.
TEST_F(TypedUsersTest, APasswordIsSetAndCheckedAsTyped) {
  {
    SCOPED_TRACE("set with letters the code page cannot hold: refused, nothing stored");
    AccessControl access;
    ASSERT_TRUE(access.OpenUserDatabase(List()));
    ui::MessageScript told;
    FormAnswer form({"jefe", "Jefe", "", "€ñł1Aŧæ¢"});
    EXPECT_FALSE(access.Login("Pellamar", "Ingrese", true));
    EXPECT_TRUE(form.stayedUp());
    EXPECT_EQ(Bytes(), "<none>");
    ASSERT_EQ(told.shown().size(), 2u);  // no users yet; then the refusal
    EXPECT_EQ(
        told.shown()[1].utf8,
        "No se puede guardar la contrase\xC3\xB1"
        "a: tiene el car\xC3\xA1"
        "cter \"\xC5\x82\" (U+0142), que los archivos del sistema no pueden guardar. Corrija el texto y "
        "vuelva a intentarlo.");
  }
  const struct {
    const char* set;
    std::vector<const char*> tries;  // the last one lets the operator in, if any does
    std::vector<std::string> told;   // the dialog's message after each refused try
    bool in;
  } cases[] = {
      {"€ñ1Aæ¢",
       {"€ñ?1A?æ¢", "€ñħ1Aŋæ¢", "€ñ1Aæ¢"},
       {"Usuario o contraseña incorrectos.",
        "Usuario o contraseña incorrectos: la contraseña tiene el carácter \"ħ\" (U+0127), que ninguna "
        "contraseña del sistema puede tener."},
       true},
      {"€ñ?1A?æ¢",
       {"€ñł1Aŧæ¢", "€ñħ1Aŋæ¢", "€ñ?1A?æ¢"},
       {"Usuario o contraseña incorrectos: la contraseña tiene el carácter \"ł\" (U+0142), que ninguna "
        "contraseña del sistema puede tener.",
        "Usuario o contraseña incorrectos: la contraseña tiene el carácter \"ħ\" (U+0127), que ninguna "
        "contraseña del sistema puede tener."},
       true},
      {"€ñ?1A?æ¢",
       {"€ñł1Aŧæ¢", "€ñ?1A?æ", "€ñŧ1A?æ¢"},
       {"Usuario o contraseña incorrectos: la contraseña tiene el carácter \"ł\" (U+0142), que ninguna "
        "contraseña del sistema puede tener.",
        "Usuario o contraseña incorrectos."},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    std::filesystem::remove(List());
    {
      AccessControl access;
      ASSERT_TRUE(access.OpenUserDatabase(List()));
      ui::MessageScript told;
      FormAnswer form({"jefe", "Jefe", "", c.set});
      ASSERT_TRUE(access.Login("Pellamar", "Ingrese", true));
      EXPECT_FALSE(form.stayedUp());
    }
    const std::string stored = Bytes();
    AccessControl access;
    ASSERT_TRUE(access.OpenUserDatabase(List()));
    size_t next = 0;
    std::vector<std::string> shown;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // Each try is answered on the tick that finds the dialog up, and its
      // "&Aceptar" hides it: a dialog found up again is the next try.
      auto* d = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible() || next >= c.tries.size()) return;
      if (next > 0) shown.push_back(d->findChild<QLabel*>("lblMensaje")->text().toStdString());
      d->findChild<QLineEdit*>("txtUsuario")->setText("jefe");
      d->findChild<QLineEdit*>("txtClave")->setText(U8(c.tries[next++]));
      d->findChild<QPushButton*>("cmdAceptar")->click();
    });
    timer.start();
    ui::MessageScript none;
    EXPECT_EQ(access.Login("Pellamar", "Ingrese", true), c.in);
    timer.stop();
    EXPECT_EQ(next, c.tries.size());
    shown.resize(c.told.size());
    EXPECT_EQ(shown, c.told);
    EXPECT_EQ(access.CurrentUser(), c.in ? "jefe" : "");
    EXPECT_EQ(Bytes(), stored);
    EXPECT_TRUE(none.shown().empty());
  }
}

}  // namespace

// A login refused for what its boxes hold gives the keys back to the box
// at fault, the password cleared: the user's box when the login holds a
// character no user can have, the password's otherwise.
TEST_F(TypedUsersTest, ARefusedLoginGivesTheKeysToTheBoxAtFault) {
  Seed();
  const struct {
    const char* user;
    const char* password;
    const char* box;    // the box holding the keys after the refusal
    const char* named;  // the character the message names ("" for none)
  } cases[] = {
      {"Łucja", "uno", "txtUsuario", "U+0141"},
      {"jefeŁ", "uno", "txtUsuario", "U+0141"},
      {"Ħugo", "€ñħ1Aŋæ¢", "txtUsuario", "U+0126"},
      {"jefe", "€ñħ1Aŋæ¢", "txtClave", "U+0127"},
      {"jefe", "otra", "txtClave", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user + std::string(" / ") + c.password);
    AccessControl access;
    ASSERT_TRUE(access.OpenUserDatabase(List()));
    int tick = 0;
    QString focus, message, user, password;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* d = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      auto* userBox = d->findChild<QLineEdit*>("txtUsuario");
      auto* passwordBox = d->findChild<QLineEdit*>("txtClave");
      if (tick == 0) {
        userBox->setText(U8(c.user));
        passwordBox->setText(U8(c.password));
      } else if (tick == 1) {
        focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        message = d->findChild<QLabel*>("lblMensaje")->text();
        user = userBox->text();
        password = passwordBox->text();
        userBox->setText("jefe");
        passwordBox->setText("uno");
      } else {
        return;
      }
      ++tick;
      d->findChild<QPushButton*>("cmdAceptar")->click();
    });
    timer.start();
    ui::MessageScript none;
    EXPECT_TRUE(access.Login("Pellamar", "Ingrese", true));
    timer.stop();
    EXPECT_EQ(tick, 2);
    EXPECT_EQ(focus.toStdString(), c.box);
    EXPECT_EQ(user.toStdString(), c.user);  // the login stays as typed, to be mended
    EXPECT_TRUE(password.isEmpty());
    if (*c.named) EXPECT_NE(message.toStdString().find(c.named), std::string::npos) << message.toStdString();
    EXPECT_EQ(access.CurrentUser(), "jefe");
    EXPECT_TRUE(none.shown().empty());
  }
}
