// A tool window's Alt keys on a real X server, without a window manager and
// under openbox, pressed through the X server (xdotool): a letter that the
// tool window and the window beneath both use presses the tool window's
// button, every time it is pressed; a letter of the window beneath alone
// presses nothing there; a label gives the focus to its buddy and a frame
// to its control, in the tool window, though the window beneath has
// buttons of those letters.  A dialog of the same window keeps
// its keys too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <map>
#include <memory>
#include <string>

#include "test_support/gui/alt_key_sweep.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/xvfb_server.h"
#include "ui_helpers/input_rules/alt_keys_type_nothing.h"
#include "ui_helpers/input_rules/own_window_keys.h"
#include "ui_helpers/x11/x11_windows.h"
#include "x11_support.h"

namespace {

using testing_support::HoldsTheKeyboard;
using testing_support::RunTool;
using testing_support::WaitFor;

// A window of buttons, each click counted by its caption.
void AddButtons(QWidget* window, std::initializer_list<const char*> captions,
                std::map<std::string, int>& clicks, const std::string& prefix) {
  auto* row = new QHBoxLayout;
  for (const char* caption : captions) {
    auto* b = new QPushButton(caption, window);
    b->setObjectName(QString::fromStdString(prefix) + caption);
    row->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, [&clicks, name = prefix + caption] { ++clicks[name]; });
  }
  static_cast<QVBoxLayout*>(window->layout())->addLayout(row);
}

class OwnWindowKeysX11 : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    SKIP_WITHOUT_SPANISH_KEYBOARD();
    ui::UseOwnWindowKeys();
    ui::UseAltKeysTypeNothing();
    main_.setObjectName("main");
    new QVBoxLayout(&main_);
    AddButtons(&main_, {"&Buscar", "&Salir", "&Asignar", "B&uscar", "&Tarifa", "&Editar"}, clicks_, "main ");
    main_.move(40, 40);
    main_.show();
    tool_ = new QWidget(&main_, Qt::Tool);
    tool_->setObjectName("tool");
    auto* l = new QVBoxLayout(tool_);
    auto* label = new QLabel("&Texto:", tool_);
    text_ = new QLineEdit(tool_);
    text_->setObjectName("text");
    label->setBuddy(text_);
    l->addWidget(label);
    l->addWidget(text_);
    auto* frame = new QGroupBox("&Estilo", tool_);
    auto* fl = new QHBoxLayout(frame);
    option_ = new QRadioButton("Y", frame);
    option_->setObjectName("option");
    fl->addWidget(option_);
    fl->addWidget(new QRadioButton("O", frame));
    option_->setChecked(true);
    l->addWidget(frame);
    AddButtons(tool_, {"&Buscar", "&Siguiente", "&Anterior", "&Ocultar"}, clicks_, "tool ");
    tool_->move(360, 260);
    tool_->show();
    tool_->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return HoldsTheKeyboard(tool_); })) << "the tool window has no keyboard";
    text_->setFocus();
  }
  void TearDown() override { desktop_.reset(); }

  void Key(const std::string& k) { ASSERT_EQ(RunTool({"xdotool", "key", k}), 0) << k; }
  int Clicks(const std::string& name) { return clicks_[name]; }
  // Time for a key that went astray to show its effect.
  static void Settle() {
    WaitFor([] { return false; }, 300);
  }

  std::unique_ptr<testing_support::Desktop> desktop_;
  std::map<std::string, int> clicks_;
  QWidget main_;
  QWidget* tool_ = nullptr;
  QLineEdit* text_ = nullptr;
  QRadioButton* option_ = nullptr;
};

TEST_P(OwnWindowKeysX11, ALetterBothWindowsUsePressesTheToolWindowsButtonEachTime) {
  const struct {
    const char* key;
    const char* pressed;
    const char* beneath;
  } cases[] = {{"alt+b", "tool &Buscar", "main &Buscar"},
               {"alt+s", "tool &Siguiente", "main &Salir"},
               {"alt+a", "tool &Anterior", "main &Asignar"},
               {"alt+o", "tool &Ocultar", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Three presses in a row: the toolkit hands an ambiguous key to each of
    // its holders in turn.
    for (int n = 1; n <= 3; ++n) {
      ASSERT_TRUE(WaitFor([&] { return HoldsTheKeyboard(tool_); }));
      Key(c.key);
      ASSERT_TRUE(WaitFor([&] { return Clicks(c.pressed) == n; }, 3000))
          << "press " << n << ": " << Clicks(c.pressed) << " clicks";
      if (c.beneath) {
        EXPECT_EQ(Clicks(c.beneath), 0);
      }
    }
  }
  Settle();
  for (const char* beneath : {"main &Buscar", "main &Salir", "main &Asignar", "main B&uscar"})
    EXPECT_EQ(Clicks(beneath), 0) << beneath;
}

TEST_P(OwnWindowKeysX11, ALetterOfTheWindowBeneathAlonePressesNothing) {
  QWidget* mainFocus = main_.focusWidget();
  Key("alt+u");
  Settle();
  EXPECT_EQ(Clicks("main B&uscar"), 0);
  EXPECT_EQ(main_.focusWidget(), mainFocus) << testing_support::NameOf(main_.focusWidget());
  EXPECT_TRUE(text_->hasFocus());
}

TEST_P(OwnWindowKeysX11, ALabelAndAFrameGiveTheFocusInTheToolWindow) {
  auto* next = tool_->findChild<QPushButton*>("tool &Siguiente");
  next->setFocus();
  QWidget* mainFocus = main_.focusWidget();
  Key("alt+t");
  EXPECT_TRUE(WaitFor([&] { return text_->hasFocus(); }, 3000))
      << testing_support::NameOf(QApplication::focusWidget());
  Key("alt+e");
  EXPECT_TRUE(WaitFor([&] { return option_->hasFocus(); }, 3000))
      << testing_support::NameOf(QApplication::focusWidget());
  Settle();
  EXPECT_EQ(main_.focusWidget(), mainFocus) << testing_support::NameOf(main_.focusWidget());
  EXPECT_EQ(Clicks("main &Tarifa") + Clicks("main &Editar"), 0);
}

// The sweep that each program's windows meet, on this pair: each key the
// tool window shows reaches its own control and nothing beneath, and the
// other letters, those of the window beneath among them, type nothing into
// the tool window's box.
TEST_P(OwnWindowKeysX11, TheSweepFindsEveryKeyOfTheToolWindowAndEachReachesItsControl) {
  std::vector<std::string> keys;
  EXPECT_EQ(testing_support::SweepAltKeys(tool_, &keys), "");
  EXPECT_EQ(keys, (std::vector<std::string>{"alt+t", "alt+e", "alt+b", "alt+s", "alt+a", "alt+o"}));
  for (const auto& [name, n] : clicks_) EXPECT_EQ(n, 0) << name << ": the sweep ran what it pressed";
}

// A dialog of the main window (not a tool window) has its keys of its own
// already; the rule leaves them so.
TEST_P(OwnWindowKeysX11, ADialogsKeysAreItsOwn) {
  QDialog dialog(&main_);
  dialog.setObjectName("dialog");
  new QVBoxLayout(&dialog);
  AddButtons(&dialog, {"&Buscar", "&Salir"}, clicks_, "dialog ");
  dialog.move(300, 300);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return HoldsTheKeyboard(&dialog); }));
  Key("alt+b");
  EXPECT_TRUE(WaitFor([&] { return Clicks("dialog &Buscar") == 1; }, 3000));
  Key("alt+u");
  Settle();
  EXPECT_EQ(Clicks("main &Buscar") + Clicks("tool &Buscar") + Clicks("main B&uscar"), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktop, OwnWindowKeysX11, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
