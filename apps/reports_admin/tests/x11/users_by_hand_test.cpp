// The users dialog driven with the pointer and the keyboard through the X
// server (xdotool), without a window manager and under openbox: a user's
// form in which only a new password is typed, while another operator, in
// a program of his own, renames the user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "apps/reports_admin/access_dialogs.h"
#include "apps/reports_admin/logic/user_database.h"
#include "core/base/win1252.h"
#include "test_support/child_run.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wait.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/ui_text.h"
#include "x_input.h"

namespace {

using testing_support::RunTool;
using testing_support::WaitFor;
using userdb::Result;

class UsersByHandTest : public TempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    Chdir();
  }
  void TearDown() override {
    desktop_.reset();
    TempDirTest::TearDown();
  }
  std::string List() const { return Path("OstrevoUsuarios.db"); }

  std::unique_ptr<testing_support::Desktop> desktop_;
};

// The stored full name ends in a blank the form does not show: typing a
// password alone stores it, and the other operator's new name stays.
TEST_P(UsersByHandTest, APasswordTypedAloneIsStoredBesideAnotherOperatorsNewName) {
  for (const std::string stored : {"Ana ", " Ana\xA0"}) {
    SCOPED_TRACE(testing::PrintToString(stored));
    std::filesystem::remove(List());
    {
      userdb::UserDatabase db;
      ASSERT_EQ(db.Open(List()), Result::Ok);
      for (const char* k : {"reportes", "admsistema"}) {
        ASSERT_EQ(db.DefineRight(k, k), Result::Ok);
        ASSERT_EQ(db.GrantGroupRight("admin", k), Result::Ok);
      }
      ASSERT_EQ(db.AddUser("jefe", "Jefe", "uno", {"admin"}), Result::Ok);
      ASSERT_EQ(db.AddUser("ana", "Ana", "dos", {"operadores"}), Result::Ok);
      ASSERT_EQ(db.SetFullName("ana", stored), Result::Ok);
    }
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(List()), Result::Ok);
    UserAdminDialog admin(nullptr, db, "jefe");
    ASSERT_TRUE(testing_support::ShowSettled(&admin, GetParam()));
    auto* users = admin.findChild<QListWidget*>("lstUsuarios");
    int row = -1;
    for (int i = 0; i < users->count(); ++i)
      if (ui::S(users->item(i)->data(Qt::UserRole).toString()) == "ana") row = i;
    ASSERT_GE(row, 0);

    // Once the form holds the keyboard the other operator saves his new
    // name; then the password is typed twice and Enter pressed.
    std::string another, shownName;
    std::vector<std::string> boxes;
    bool typed = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes.push_back(ui::S(box->text()));
        box->done(-1);
        return;
      }
      auto* form = qobject_cast<UserFormDialog*>(QApplication::activeModalWidget());
      if (typed || !form || !form->isActiveWindow()) return;
      typed = true;
      shownName = ui::S(form->findChild<QLineEdit*>("txtNombre")->text());
      another = testing_support::RunInChild([&] {
                  userdb::UserDatabase b;
                  if (b.Open(List()) != Result::Ok) return std::string("not opened");
                  return std::string(b.SetFullName("ana", W("Ana María")) == Result::Ok ? "Ok" : "refused");
                }).value_or("never ended");
      x_input::ClickAt(x_input::CentreOf(form->findChild<QLineEdit*>("txtClave")));
      ASSERT_TRUE(WaitFor([&] { return form->findChild<QLineEdit*>("txtClave")->hasFocus(); }));
      ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "40", "nueva"}), 0);
      ASSERT_EQ(RunTool({"xdotool", "key", "Tab"}), 0);
      ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "40", "nueva"}), 0);
      ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
    });
    timer.start(20);
    x_input::ClickAt(users->viewport()->mapToGlobal(users->visualItemRect(users->item(row)).center()));
    ASSERT_TRUE(WaitFor([&] { return users->currentRow() == row; }));
    x_input::ClickAt(x_input::CentreOf(admin.findChild<QPushButton*>("cmdModificar")));
    ASSERT_TRUE(WaitFor([&] { return typed && !QApplication::activeModalWidget(); }, 20000));
    timer.stop();

    EXPECT_EQ(another, "Ok");
    EXPECT_EQ(shownName, stored) << "the form shows the name as stored";
    EXPECT_EQ(boxes, std::vector<std::string>{}) << "the save is not refused";
    userdb::UserDatabase after;
    ASSERT_EQ(after.Open(List()), Result::Ok);
    ASSERT_NE(after.FindUser("ana"), nullptr);
    EXPECT_EQ(after.FindUser("ana")->fullName, W("Ana María"));
    EXPECT_TRUE(after.CheckPassword("ana", "nueva"));
    EXPECT_EQ(after.FindUser("ana")->groups, std::vector<std::string>{"operadores"});
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, UsersByHandTest, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
