// The calendar of a date box by the keys of the drop-down lists, sent as
// the platform sends the user's keys, with the Alt rule installed beside
// it: each row of keys leaves the calendar open or closed and the box with
// the date it must hold.
#include "ui_helpers/input_rules/date_calendar_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "test_support/gui/keyboard_focus.h"
#include "ui_helpers/input_rules/alt_keys_type_nothing.h"
#include "ui_helpers/input_rules/enter_on_buttons.h"

namespace {

struct Press {
  Qt::Key key;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
};

const Press kAltDown{Qt::Key_Down, Qt::AltModifier};
const Press kAltUp{Qt::Key_Up, Qt::AltModifier};
const Press kF4{Qt::Key_F4};
const Press kEscape{Qt::Key_Escape};
const Press kEnter{Qt::Key_Return};
const Press kKeypadEnter{Qt::Key_Enter, Qt::KeypadModifier};
const Press kRight{Qt::Key_Right};
const Press kDown{Qt::Key_Down};
const Press kUp{Qt::Key_Up};
// Alt+Down on the keypad's 2 with Num Lock off.
const Press kAltKeypadDown{Qt::Key_Down, Qt::AltModifier | Qt::KeypadModifier};

class DateCalendarKeysTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::UseAltKeysTypeNothing();
    ui::UseDateCalendarKeys();
  }
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window_);
    box_ = new QDateEdit(QDate(2026, 12, 17), &window_);
    box_->setDisplayFormat("dd/MM/yyyy");
    box_->setCalendarPopup(true);
    layout->addWidget(box_);
    layout->addWidget(new QSpinBox(&window_));
    ASSERT_NO_FATAL_FAILURE(testing_support::FocusShown(box_));
    box_->setCurrentSection(QDateTimeEdit::MonthSection);
  }
  bool Open() const { return box_->calendarWidget()->window()->isVisible(); }
  // The key goes where the platform sends it: into the open calendar, else
  // into the box.
  void Send(const Press& p) {
    QWidget* to = box_;
    if (QWidget* popup = QApplication::activePopupWidget())
      to = popup->focusWidget() ? popup->focusWidget() : popup;
    QTest::keyClick(to, p.key, p.mods);
    QApplication::processEvents();
  }

  QWidget window_;
  QDateEdit* box_ = nullptr;
};

TEST_F(DateCalendarKeysTest, TheListsKeysOpenAndCloseTheCalendarAndOnlyAPickTakesADay) {
  const struct {
    const char* what;
    std::vector<Press> keys;
    bool open;
    QDate date;
  } cases[] = {
      {"Alt+Down opens", {kAltDown}, true, {2026, 12, 17}},
      {"F4 opens", {kF4}, true, {2026, 12, 17}},
      {"Alt+Down on the keypad opens", {kAltKeypadDown}, true, {2026, 12, 17}},
      {"Alt+Up closes", {kAltDown, kAltUp}, false, {2026, 12, 17}},
      {"F4 closes", {kF4, kF4}, false, {2026, 12, 17}},
      {"Escape closes", {kF4, kEscape}, false, {2026, 12, 17}},
      {"Alt+Down closes", {kAltDown, kAltDown}, false, {2026, 12, 17}},
      {"the arrows only show another day", {kAltDown, kRight, kDown}, true, {2026, 12, 17}},
      {"Escape leaves the day shown", {kAltDown, kRight, kEscape}, false, {2026, 12, 17}},
      {"Alt+Up leaves the day shown", {kAltDown, kDown, kAltUp}, false, {2026, 12, 17}},
      {"F4 leaves the day shown", {kF4, kRight, kF4}, false, {2026, 12, 17}},
      {"Enter takes the day shown", {kAltDown, kRight, kEnter}, false, {2026, 12, 18}},
      {"keypad Enter takes the day shown", {kF4, kDown, kKeypadEnter}, false, {2026, 12, 24}},
      {"Enter takes the day it opened on", {kAltDown, kEnter}, false, {2026, 12, 17}},
      {"opened again, on the date taken",
       {kAltDown, kRight, kEnter, kF4, kRight, kEnter},
       false,
       {2026, 12, 19}},
      {"Alt+Up on the closed box does nothing", {kAltUp}, false, {2026, 12, 17}},
      {"Up steps the month", {kDown, kDown, kUp}, false, {2026, 11, 17}},
      {"Down steps the month", {kDown, kDown}, false, {2026, 10, 17}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    box_->calendarWidget()->window()->hide();
    box_->setDate(QDate(2026, 12, 17));
    box_->setFocus();
    box_->setCurrentSection(QDateTimeEdit::MonthSection);
    QApplication::processEvents();
    for (const Press& p : c.keys) Send(p);
    EXPECT_EQ(Open(), c.open);
    EXPECT_EQ(box_->date(), c.date) << box_->date().toString("dd/MM/yyyy").toStdString();
    // Closed, the keys go back to the box, the part under the cursor kept.
    if (!c.open) {
      EXPECT_EQ(QApplication::focusWidget(), box_);
      EXPECT_EQ(box_->currentSection(), QDateTimeEdit::MonthSection);
    }
  }
}

// In a dialog, the keys that close the calendar or take its day are the
// calendar's: Escape does not cancel the dialog, Enter does not press its
// default button; on the closed box both are the dialog's again.
TEST_F(DateCalendarKeysTest, InADialogTheCalendarsKeysAreNotTheDialogs) {
  ui::UseEnterOnButtons();
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* box = new QDateEdit(QDate(2026, 12, 17), &dialog);
  box->setCalendarPopup(true);
  auto* ok = new QPushButton("Aceptar", &dialog);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  layout->addWidget(box);
  layout->addWidget(ok);
  int answers = 0;
  QObject::connect(&dialog, &QDialog::finished, [&] { ++answers; });
  ASSERT_NO_FATAL_FAILURE(testing_support::FocusShown(box));
  box_ = box;
  for (const std::vector<Press>& keys :
       {std::vector<Press>{kF4, kRight, kEscape}, {kAltDown, kRight, kEnter}}) {
    for (const Press& p : keys) Send(p);
    EXPECT_FALSE(Open());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(answers, 0);
  }
  EXPECT_EQ(box->date(), QDate(2026, 12, 18));
  Send(kEnter);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(answers, 1);
}

TEST_F(DateCalendarKeysTest, TheCalendarOpensOnTheBoxsDate) {
  box_->setDate(QDate(2024, 2, 29));
  Send(kF4);
  ASSERT_TRUE(Open());
  EXPECT_EQ(box_->calendarWidget()->selectedDate(), QDate(2024, 2, 29));
  Send(kEscape);
}

TEST_F(DateCalendarKeysTest, AReadOnlyBoxOpensNoCalendarAndKeepsItsDate) {
  box_->setReadOnly(true);
  for (const Press& p : {kAltDown, kF4, kAltUp}) Send(p);
  EXPECT_FALSE(Open());
  EXPECT_EQ(box_->date(), QDate(2026, 12, 17));
  box_->setReadOnly(false);
}

TEST_F(DateCalendarKeysTest, ABoxWithoutACalendarKeepsTheToolkitsKeys) {
  QDateEdit plain(QDate(2026, 12, 17));
  plain.setDisplayFormat("dd/MM/yyyy");
  ASSERT_NO_FATAL_FAILURE(testing_support::FocusShown(&plain));
  plain.setCurrentSection(QDateTimeEdit::MonthSection);
  QTest::keyClick(&plain, Qt::Key_F4);
  QTest::keyClick(&plain, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(plain.date(), QDate(2026, 11, 17));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

}  // namespace
