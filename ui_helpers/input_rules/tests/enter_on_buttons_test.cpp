// Enter on a focused button, with the keys sent to the focused widget as
// the platform sends the user's: in a main window, in a dialog with a
// default button, and in a question box.
#include "ui_helpers/input_rules/enter_on_buttons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/base/win1252.h"
#include "test_support/gui/keyboard_focus.h"
#include "test_support/gui/message_box_keys.h"
#include "ui_helpers/base/message_box.h"

namespace {

// The keys travel by sendEvent straight to the focused widget, so each handler has run by the time
// Press returns and the tests can count clicks at once, with no wait.
class EnterOnButtonsTest : public ::testing::Test {
 protected:
  // Runs once, before any test builds its widgets, and names no widget: the rule has to hold for
  // windows made after it.
  static void SetUpTestSuite() { ui::UseEnterOnButtons(); }

  // Shown, active, with the focus on `w`.
  static void Focus(QWidget* w) { testing_support::FocusShown(w); }

  // The ASSERT ends only this helper; a caller goes on after it, and its own click counts then
  // tell the rest. `autoRepeat` marks both the press and the release.
  static void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false) {
    // Taken once for both events: the press may move the focus, as the text box test does, and the
    // release must still go to the widget that got the press.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, mods, QString(), autoRepeat);
    QKeyEvent release(QEvent::KeyRelease, key, mods, QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  }
};

TEST_F(EnterOnButtonsTest, EnterPressesTheFocusedButtonOfAMainWindow) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* push = new QPushButton("&Asignar", &window);
  auto* tool = new QToolButton(&window);
  tool->setFocusPolicy(Qt::StrongFocus);
  auto* check = new QCheckBox("Todos", &window);
  // The casts give the braced list one element type; three different pointer types would not
  // compile here.
  for (QWidget* w : {static_cast<QWidget*>(push), static_cast<QWidget*>(tool), static_cast<QWidget*>(check)})
    layout->addWidget(w);
  int pushed = 0, tooled = 0;
  QObject::connect(push, &QPushButton::clicked, [&] { ++pushed; });
  QObject::connect(tool, &QToolButton::clicked, [&] { ++tooled; });

  // `presses` is the number of clicks one press and release must give. The repeat row is sent with
  // no first press before it, so its 0 shows that a repeat alone never clicks.
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    bool autoRepeat;
    int presses;
  } cases[] = {
      {Qt::Key_Return, Qt::NoModifier, false, 1},      {Qt::Key_Enter, Qt::KeypadModifier, false, 1},
      {Qt::Key_Return, Qt::NoModifier, true, 0},  // the key held: one press only
      {Qt::Key_Return, Qt::ControlModifier, false, 0}, {Qt::Key_Return, Qt::AltModifier, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.mods) + (c.autoRepeat ? " repeat" : ""));
    Focus(push);
    // Back to zero in each row, so the count belongs to this key alone.
    pushed = 0;
    Press(c.key, c.mods, c.autoRepeat);
    EXPECT_EQ(pushed, c.presses);
    Focus(tool);
    tooled = 0;
    Press(c.key, c.mods, c.autoRepeat);
    EXPECT_EQ(tooled, c.presses);
  }
  // Space still presses it, as before.
  Focus(push);
  pushed = 0;
  QTest::keyClick(push, Qt::Key_Space);
  EXPECT_EQ(pushed, 1);

  // A check box is no button that Enter presses.
  Focus(check);
  Press(Qt::Key_Return);
  // The box starts unchecked, so a single toggle by Enter would show here.
  EXPECT_FALSE(check->isChecked());
}

TEST_F(EnterOnButtonsTest, EnterInATextBoxStillDoesWhatTheWindowGivesIt) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* box = new QLineEdit(&window);
  auto* next = new QLineEdit(&window);
  auto* button = new QPushButton("&Buscar", &window);
  layout->addWidget(box);
  layout->addWidget(next);
  layout->addWidget(button);
  int pushed = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++pushed; });
  // The focus moves while the press is still being handled, so a key passed on afterwards could
  // land on another control.
  QObject::connect(box, &QLineEdit::returnPressed, [&] { next->setFocus(); });
  Focus(box);
  Press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), next);
  EXPECT_EQ(pushed, 0);
}

TEST_F(EnterOnButtonsTest, ADialogsDefaultButtonAnswersUnlessTheFocusIsOnAnother) {
  QDialog dialog;
  auto* layout = new QHBoxLayout(&dialog);
  auto* box = new QLineEdit(&dialog);
  auto* ok = new QPushButton("Aceptar", &dialog);
  auto* other = new QPushButton("&Otro", &dialog);
  // A button that Qt would not press with Enter, as some windows make them.
  other->setAutoDefault(false);
  layout->addWidget(box);
  layout->addWidget(ok);
  layout->addWidget(other);
  // Nothing ties this button to closing the dialog, so the dialog is still there for the second
  // Enter.
  ok->setDefault(true);
  int oks = 0, others = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
  QObject::connect(other, &QPushButton::clicked, [&] { ++others; });

  Focus(box);
  Press(Qt::Key_Return);
  EXPECT_EQ(oks, 1);
  EXPECT_EQ(others, 0);

  Focus(other);
  Press(Qt::Key_Return);
  // The counts run on from the first Enter: had the default button answered again, this would be 2
  // and `others` 0.
  EXPECT_EQ(oks, 1);
  EXPECT_EQ(others, 1);
}

TEST_F(EnterOnButtonsTest, AQuestionBoxStillAnswersItsDefaultButton) {
  QWidget owner;
  owner.show();
  // Both answers are tried as the default, so a box that always gave the same button would fail
  // one pass.
  for (ui::MsgResult given : {ui::MsgResult::No, ui::MsgResult::Yes}) {
    // Made before the box opens and anew in each pass, so its list holds only this pass's box.
    testing_support::KeyOnMessageBoxes enter;
    const ui::MsgResult r = ui::MessageBox(&owner, W("¿Reemplazar el archivo?"), ui::MsgButtons::YesNo,
                                           ui::MsgIcon::Question, "", given);
    // Must stop the test on failure, as the next line reads the first entry.
    ASSERT_EQ(enter.boxes().size(), 1u);
    EXPECT_EQ(enter.boxes()[0].pressed, given);
    EXPECT_EQ(r, given);
  }
}

}  // namespace
