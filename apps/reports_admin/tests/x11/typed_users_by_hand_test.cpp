// The user forms and the login typed through the X server on the Spanish
// keyboard, with AltGr for the letters Windows-1252 cannot hold, without a
// window manager and under openbox: such a login or password is refused in
// a real box that names the letter, Enter gives the keys back to the form
// with what was typed still in it, and the user list keeps its bytes; a
// password is checked as typed, never in its lossy form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/reports_admin/access_control.h"
#include "apps/reports_admin/access_dialogs.h"
#include "apps/reports_admin/logic/user_database.h"
#include "core/base/win1252.h"
#include "test_support/file_bytes.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/modal_steps.h"
#include "test_support/gui/screen_fit.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/ui_text.h"

namespace {

using testing_support::ModalHoldingTheKeys;
using testing_support::PressXKeys;
using testing_support::XStep;

// The keys of a text typed as the keyboard types it.
std::vector<std::string> SpanishKeys(const QString& text) { return {"type:" + text.toStdString()}; }
// Keys pressed one after the other.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  // The parts go in one after the other, so {"type:jefe"} and {"Tab"} give two entries in that
  // order; an empty part adds none.
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
using userdb::Result;

QString U8(const char* utf8) { return QString::fromUtf8(utf8); }

// The two tests share this fixture: a temporary directory for the user list and a desktop started
// anew in SetUp. The bool comes from the instantiation at the end, so both tests run once with
// false and once with true.
class TypedUsersByHand : public TempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    START_DESKTOP(desktop_);
    // GTEST_SKIP returns from SetUp at once, so nothing after it runs, nor does the test's body;
    // TearDown still does.
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    SKIP_WITHOUT_SPANISH_KEYBOARD();
    Chdir();
  }
  void TearDown() override {
    // The desktop goes before the base's TearDown. Left to the fixture's destructor, it would
    // outlive that call.
    desktop_.reset();
    TempDirTest::TearDown();
  }
  std::string List() const { return Path("OstrevoUsuarios.db"); }
  std::string Bytes() const { return std::filesystem::exists(List()) ? ReadBytes(List()) : "<none>"; }

  // The refusal's box holds the keys: its text is kept and Enter closes it.
  static XStep Refusal(std::vector<QString>& told) {
    // An XStep is a name, a condition to wait for and what to do once it holds. `told` is held by
    // reference, so it must outlive the run.
    return {"the refusal holds the keys", [] { return ModalHoldingTheKeys<QMessageBox>() != nullptr; },
            [&told] {
              // The text is read before Return is pressed, while the box is still there to be
              // asked.
              told.push_back(ModalHoldingTheKeys<QMessageBox>()->text());
              PressXKeys({"Return"});
            }};
  }
  static QLineEdit* Box(const QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }

  std::unique_ptr<testing_support::Desktop> desktop_;
};

// "&Nuevo..." of the users window: the login, the full name and the
// password typed box after box with Tab.
TEST_P(TypedUsersByHand, ANewUserIsStoredAsTypedOrRefusedInTheForm) {
  {
    // This first object makes "jefe" a member of "admin" with the right "admsistema". It is gone
    // at the closing brace, before the list is opened again for the window.
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(List()), Result::Ok);
    ASSERT_EQ(db.DefineRight("admsistema", "admsistema"), Result::Ok);
    ASSERT_EQ(db.GrantGroupRight("admin", "admsistema"), Result::Ok);
    ASSERT_EQ(db.AddUser("jefe", "Jefe", "uno", {"admin"}), Result::Ok);
  }
  userdb::UserDatabase db;
  ASSERT_EQ(db.Open(List()), Result::Ok);
  UserAdminDialog admin(nullptr, db, "jefe");
  ASSERT_TRUE(testing_support::ShowSettled(&admin, GetParam()));
  admin.activateWindow();
  // One condition with three uses: the wait before the loop, and the first and last step for every
  // user.
  const auto adminHolds = [&] { return testing_support::HoldsTheKeyboard(&admin); };
  ASSERT_TRUE(testing_support::WaitFor(adminHolds));
  // `named` chooses the path: a code point means a refusal that must mention it, null means the
  // user is stored. Where a password has two letters that do not fit, as "ħ" and "ŋ" in hugo's,
  // the first one, U+0127, is expected.
  const struct {
    const char* login;
    const char* fullName;
    const char* password;
    const char* named;  // nullptr: stored
    const char* box;    // the box the refusal gives the focus
  } users[] = {
      {"\xC5\x81ucja", "Lucja", "clave", "U+0141", "txtUsuario"},  // Łucja
      {"\xC4\xA6ugo", "Hugo", "clave", "U+0126", "txtUsuario"},    // Ħugo
      {"lucia",
       "Luc\xC3\xAD"
       "a \xC5\x82",
       "clave", "U+0142", "txtNombre"},  // Lucía ł
      {"hugo", "Hugo",
       "\xE2\x82\xAC\xC3\xB1\xC4\xA7"
       "1A\xC5\x8B",
       "U+0127", "txtClave"},  // €ñħ1Aŋ
      {"luc\xC3\xAD"
       "a",
       "Luc\xC3\xAD"
       "a P\xC3\xA9rez",
       "\xE2\x82\xAC\xC3\xB1"
       "1A\xC3\xA6\xC2\xA2",
       nullptr, ""},
  };
  for (const auto& u : users) {
    SCOPED_TRACE(u.login);
    // Taken anew for each user, so a refusal is compared with the list as it stood just before it.
    const std::string before = Bytes();
    // These three are filled by the steps through references, so they are declared before the run
    // and checked after it.
    std::vector<QString> told;
    QString focus;
    std::vector<QString> kept;
    const auto form = [] { return ModalHoldingTheKeys<UserFormDialog>(); };
    std::vector<XStep> steps = {
        {"the users window holds the keys", adminHolds, [] { PressXKeys({"alt+n"}); }},
        {"the form holds the keys in its login",
         [&] { return form() && Box(form(), "txtUsuario")->hasFocus(); },
         [&] {
           // Two Tabs lead from the full name to the password here, where the first
           // administrator's form takes one. The password is typed twice, and the next step waits
           // on "txtRepetir" because it is the last box filled.
           PressXKeys(Join({SpanishKeys(U8(u.login)),
                            {"Tab"},
                            SpanishKeys(U8(u.fullName)),
                            {"Tab", "Tab"},
                            SpanishKeys(U8(u.password)),
                            {"Tab"},
                            SpanishKeys(U8(u.password))}));
         }},
        {"the form filled", [&] { return form() && Box(form(), "txtRepetir")->text() == U8(u.password); },
         [] { PressXKeys({"Return"}); }},
    };
    if (u.named) {
      steps.push_back(Refusal(told));
      steps.push_back({"the form holds the keys again", [&] { return form() && form()->focusWidget(); },
                       [&] {
                         // Focus and texts are noted before Escape, which leaves the form. The
                         // boxes are read in the order of the vector that `kept` is compared with.
                         focus = form()->focusWidget()->objectName();
                         for (const char* b : {"txtUsuario", "txtNombre", "txtClave", "txtRepetir"})
                           kept.push_back(Box(form(), b)->text());
                         PressXKeys({"Escape"});
                       }});
    }
    // This step presses nothing: it holds the run open until the form has gone and the window has
    // the keys back, which the next user's Alt+N needs.
    steps.push_back({"the users window holds the keys again", adminHolds, {}});
    testing_support::XSteps run(std::move(steps));
    ASSERT_TRUE(testing_support::WaitFor([&] { return run.done(); }, 120000)) << run.waitingFor();
    if (u.named) {
      // Fatal on purpose: told[0] is read next and must exist.
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].indexOf(U8(u.named)), -1) << told[0].toStdString();
      EXPECT_EQ(focus, u.box);
      EXPECT_EQ(kept, (std::vector<QString>{U8(u.login), U8(u.fullName), U8(u.password), U8(u.password)}));
      EXPECT_EQ(Bytes(), before);
      continue;
    }
    EXPECT_TRUE(told.empty());
    // A fresh object reads the list from disk, so the checks see what was written and not what
    // `db` holds in memory.
    userdb::UserDatabase after;
    ASSERT_EQ(after.Open(List()), Result::Ok);
    const userdb::User* stored = after.FindUser(W(u.login));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->fullName, W(u.fullName));
    EXPECT_TRUE(after.CheckPassword(W(u.login), W(u.password)));
  }
  // No text in the table has a "?", so one in the file would mean a letter had been replaced on
  // its way there.
  EXPECT_EQ(Bytes().find('?'), std::string::npos);
}

// The first administrator's password set through its form, then the login:
// "€ñł1Aŧæ¢" cannot be set; "€ñ?1A?æ¢" can, and then "€ñł1Aŧæ¢" and
// "€ñħ1Aŋæ¢" (the same lossy form) are denied, the letter named, and only
// the password as set lets the operator in.
TEST_P(TypedUsersByHand, APasswordIsSetAndCheckedAsTyped) {
  // The third and sixth characters are the ones Windows-1252 lacks: "ł" and "ŧ" here, "ħ" and "ŋ"
  // below. In `held` those two places are real question marks, which can be stored.
  const QString altGr =
      U8("\xE2\x82\xAC\xC3\xB1\xC5\x82"
         "1A\xC5\xA7\xC3\xA6\xC2\xA2");  // €ñł1Aŧæ¢
  const QString otherAltGr =
      U8("\xE2\x82\xAC\xC3\xB1\xC4\xA7"
         "1A\xC5\x8B\xC3\xA6\xC2\xA2");                                 // €ñħ1Aŋæ¢
  const QString held = U8("\xE2\x82\xAC\xC3\xB1?1A?\xC3\xA6\xC2\xA2");  // €ñ?1A?æ¢
  std::vector<QString> told;
  const auto form = [] { return ModalHoldingTheKeys<UserFormDialog>(); };
  {
    AccessControl access;
    ASSERT_TRUE(access.OpenUserDatabase(List()));
    // The steps are set up before Login is called, because the boxes they answer open during that
    // call.
    testing_support::XSteps run({
        {"no users yet: the box holds the keys", [] { return ModalHoldingTheKeys<QMessageBox>() != nullptr; },
         [] { PressXKeys({"Return"}); }},
        {"the administrator's form holds the keys",
         [&] { return form() && Box(form(), "txtUsuario")->hasFocus(); },
         [&] {
           PressXKeys(Join({SpanishKeys(QString("jefe")),
                            {"Tab"},
                            SpanishKeys(QString("Jefe")),
                            {"Tab"},
                            SpanishKeys(altGr),
                            {"Tab"},
                            SpanishKeys(altGr)}));
         }},
        {"the form filled", [&] { return form() && Box(form(), "txtRepetir")->text() == altGr; },
         [] { PressXKeys({"Return"}); }},
        Refusal(told),
        {"the password's box holds the keys again, as typed",
         [&] {
           return form() && Box(form(), "txtClave")->hasFocus() && Box(form(), "txtClave")->text() == altGr;
         },
         [&] {
           // Ctrl+A selects the old password, so the new one replaces it instead of being added to
           // it; the repeated box needs the same.
           PressXKeys(Join({{"ctrl+a"}, SpanishKeys(held), {"Tab", "ctrl+a"}, SpanishKeys(held)}));
         }},
        {"the password mended", [&] { return form() && Box(form(), "txtRepetir")->text() == held; },
         [] { PressXKeys({"Return"}); }},
    });
    EXPECT_TRUE(access.Login("Pellamar", "Ingrese", true));
    EXPECT_TRUE(run.done()) << run.waitingFor();
    EXPECT_EQ(access.CurrentUser(), "jefe");
  }
  // A single refusal: the mended password went through without another box.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].indexOf(U8("\"\xC5\x82\" (U+0142)")), -1) << told[0].toStdString();
  // The list once the password is set; the end of the test expects the same bytes after two
  // denials and a login.
  const std::string stored = Bytes();

  AccessControl access;
  ASSERT_TRUE(access.OpenUserDatabase(List()));
  std::vector<QString> denied;
  const auto login = [] { return ModalHoldingTheKeys<LoginDialog>(); };
  // tried(2) holds when one denial is already noted, a message shows and the password's box is
  // empty with the focus. `n` is copied because the parameter ends when the outer lambda returns;
  // the rest is captured by reference.
  const auto tried = [&](size_t n) {
    return [&, n] {
      return login() && denied.size() == n - 1 &&
             !login()->findChild<QLabel*>("lblMensaje")->text().isEmpty() &&
             Box(login(), "txtClave")->hasFocus() && Box(login(), "txtClave")->text().isEmpty();
    };
  };
  const auto note = [&] { denied.push_back(login()->findChild<QLabel*>("lblMensaje")->text()); };
  testing_support::XSteps run({
      {"the login holds the keys", [&] { return login() && Box(login(), "txtUsuario")->hasFocus(); },
       [&] {
         PressXKeys(Join({SpanishKeys(QString("jefe")), {"Tab"}, SpanishKeys(altGr), {"Return"}}));
       }},
      {"the first try denied", tried(1),
       [&] {
         // Noting comes first: it takes `denied` from 0 to 1, the count tried(2) asks for. The
         // focus is already in the password's box, so the login is not typed again.
         note();
         PressXKeys(Join({SpanishKeys(otherAltGr), {"Return"}}));
       }},
      {"the second try denied", tried(2),
       [&] {
         note();
         PressXKeys(Join({SpanishKeys(held), {"Return"}}));
       }},
  });
  // Login returns after the third try, the one typed with `held`; the two denials before it keep
  // the same dialog open.
  EXPECT_TRUE(access.Login("Pellamar", "Ingrese", true));
  EXPECT_TRUE(run.done()) << run.waitingFor();
  EXPECT_EQ(access.CurrentUser(), "jefe");
  ASSERT_EQ(denied.size(), 2u);
  EXPECT_NE(denied[0].indexOf(U8("\"\xC5\x82\" (U+0142)")), -1) << denied[0].toStdString();
  EXPECT_NE(denied[1].indexOf(U8("\"\xC4\xA7\" (U+0127)")), -1) << denied[1].toStdString();
  EXPECT_EQ(Bytes(), stored);
}

INSTANTIATE_TEST_SUITE_P(Desktop, TypedUsersByHand, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
