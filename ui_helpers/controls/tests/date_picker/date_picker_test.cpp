// The date picker under the user's locale (the tests run under es_ES and
// en_US): the short date it shows, and dates typed key by key into the real
// widget between two other fields of a window.
#include "ui_helpers/controls/date_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/datetime/adds_datetime.h"
#include "ui_helpers/input_rules/date_calendar_keys.h"
#include "ui_helpers/input_rules/lone_modifier_keys.h"

namespace {

// A window with a field before and one after the picker.
class DatePickerTest : public ::testing::Test {
 protected:
  // As in the programs: a key that only changes a modifier or a lock is no
  // key to the picker.
  static void SetUpTestSuite() { ui::UseModifierAndLockKeysAsNoKeys(); }
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    before_ = new QLineEdit(window_.get());
    picker_ = new ui::DatePicker(window_.get());
    after_ = new QLineEdit(window_.get());
    layout->addWidget(before_);
    layout->addWidget(picker_);
    layout->addWidget(after_);
    picker_->setDate(QDate(2024, 5, 17));
    window_->show();
    QApplication::setActiveWindow(window_.get());
    before_->setFocus();
    QApplication::processEvents();
  }

  // Tab from the field before, as an operator reaches the picker.
  void TabIn() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), picker_);
  }
  void Type(const QString& keys) {
    for (QChar c : keys) QTest::keyClicks(QApplication::focusWidget(), QString(c));
  }
  // A whole entry: from the field before into the picker holding the 17th
  // of May 2024, the keys, and Tab on to the field after.
  void Entry(const QString& keys) {
    before_->setFocus();
    picker_->setDate(QDate(2024, 5, 17));
    TabIn();
    Type(keys);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }

  // Day, month and year in the locale's order, joined by `sep`.
  static QString InLocaleOrder(const QString& day, const QString& month, const QString& year,
                               const QString& sep) {
    std::string unused;
    const std::string order = AddsDateTime::Win_LocaleDatePattern(unused);
    QStringList parts;
    for (const QString& p : QString::fromStdString(order).split('/'))
      parts << (p == "dd" ? day : p == "mm" ? month : year);
    return parts.join(sep);
  }

  std::unique_ptr<QWidget> window_;
  QLineEdit* before_ = nullptr;
  ui::DatePicker* picker_ = nullptr;
  QLineEdit* after_ = nullptr;
};

TEST_F(DatePickerTest, ShowsTheUsersShortDateWithItsCalendar) {
  picker_->setDate(QDate(2026, 10, 1));
  std::string sep;
  AddsDateTime::Win_LocaleDatePattern(sep);
  EXPECT_EQ(picker_->text(), InLocaleOrder("01", "10", "2026", QString::fromStdString(sep)));
  EXPECT_TRUE(picker_->calendarPopup());
}

TEST_F(DatePickerTest, TakesADateTypedAsAnOperatorTypesIt) {
  struct Case {
    const char* day;
    const char* month;
    const char* year;
    const char* sep;
    QDate expected;
  };
  const Case cases[] = {
      {"01", "10", "2026", "/", QDate(2026, 10, 1)},
      {"01", "10", "2026", "", QDate(2026, 10, 1)},  // no separators
      {"1", "10", "2026", "/", QDate(2026, 10, 1)},  // one-digit day
      {"1", "10", "26", "-", QDate(2026, 10, 1)},    // two-digit year
      {"01", "10", "26", "", QDate(2026, 10, 1)},
      {"5", "3", "95", "", QDate(1995, 3, 5)},  // single digits that can only stand alone
      {"31", "12", "1999", ".", QDate(1999, 12, 31)},
      {"1", "oct", "2026", " ", QDate(2026, 10, 1)},  // the month by its name
      {"7", "Enero", "2025", " ", QDate(2025, 1, 7)},
      {"29", "2", "2024", "/", QDate(2024, 2, 29)},  // a leap year's day
  };
  for (const Case& c : cases) {
    const QString keys = InLocaleOrder(c.day, c.month, c.year, c.sep);
    SCOPED_TRACE(keys.toStdString());
    Entry(keys);
    EXPECT_EQ(picker_->date(), c.expected);
    EXPECT_EQ(QApplication::focusWidget(), after_);
  }
}

// What is typed and is no date in the box's order is never read as another
// date: the box shows the parts as typed, in red, and holds no date until
// they are mended.
TEST_F(DatePickerTest, ATextThatIsNoDateIsShownAsTypedAndHoldsNoDate) {
  struct Case {
    const char* day;
    const char* month;
    const char* year;
  };
  const Case cases[] = {
      {"13", "13", "26"},    // no thirteenth month
      {"32", "1", "2026"},   // no 32nd day
      {"31", "4", "2026"},   // April has 30
      {"29", "2", "2025"},   // not a leap year
      {"0", "5", "2026"},    // day zero
      {"1", "0", "2026"},    // month zero
      {"1", "10", "202"},    // a year left at three digits
      {"1", "xyz", "2026"},  // no month's name
  };
  const QColor normal = picker_->palette().color(QPalette::Text);
  for (const Case& c : cases) {
    const QString keys = InLocaleOrder(c.day, c.month, c.year, "/");
    SCOPED_TRACE(keys.toStdString());
    Entry(keys);
    EXPECT_EQ(QApplication::focusWidget(), after_);
    EXPECT_FALSE(picker_->HoldsDate());
    EXPECT_FALSE(ui::DatePicker::EntryIsDate(picker_));
    std::string sep;
    AddsDateTime::Win_LocaleDatePattern(sep);
    EXPECT_EQ(picker_->text(), InLocaleOrder(c.day, c.month, c.year, QString::fromStdString(sep)));
    EXPECT_EQ(picker_->date(), picker_->minimumDate());
    EXPECT_NE(picker_->palette().color(QPalette::Text), normal);
  }
}

// The day-first text "13/1/26" of a Spanish operator: the 13th of January
// where the day comes first, no date where the month does.
TEST_F(DatePickerTest, ThirteenSlashOneIsTheThirteenthOfJanuaryOnlyWhereTheDayComesFirst) {
  std::string unused;
  const bool dayFirst = AddsDateTime::Win_LocaleDatePattern(unused).rfind("dd", 0) == 0;
  TabIn();
  Type("13/1/26");
  QTest::keyClick(picker_, Qt::Key_Tab);
  EXPECT_EQ(picker_->HoldsDate(), dayFirst);
  if (dayFirst) {
    EXPECT_EQ(picker_->date(), QDate(2026, 1, 13));
  } else {
    EXPECT_EQ(picker_->text(), "13/1/26");
    EXPECT_NE(picker_->date(), QDate(2026, 12, 1));
  }
}

TEST_F(DatePickerTest, AWrongTextIsMendedByTypingBackspaceTheCalendarOrTheArrows) {
  const QColor normal = picker_->palette().color(QPalette::Text);
  auto wrong = [&] {
    Entry(InLocaleOrder("31", "4", "2026", "/"));
    ASSERT_FALSE(picker_->HoldsDate());
    QTest::keyClick(after_, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), picker_);
  };
  // Typed again, whole.
  wrong();
  Type(InLocaleOrder("30", "4", "2026", "/"));
  QTest::keyClick(picker_, Qt::Key_Tab);
  EXPECT_TRUE(picker_->HoldsDate());
  EXPECT_EQ(picker_->date(), QDate(2026, 4, 30));
  EXPECT_EQ(picker_->palette().color(QPalette::Text), normal);

  // Backspace takes back what was typed, even after the box was left.
  wrong();
  for (int i = 0; i < 4; ++i) QTest::keyClick(picker_, Qt::Key_Backspace);
  Type("2027");
  QTest::keyClick(picker_, Qt::Key_Tab);
  EXPECT_FALSE(picker_->HoldsDate());  // still the 31st of April
  std::string sep;
  AddsDateTime::Win_LocaleDatePattern(sep);
  EXPECT_EQ(picker_->text(), InLocaleOrder("31", "4", "2027", QString::fromStdString(sep)));

  // A date chosen in the calendar, or set by the window.
  wrong();
  picker_->setDate(QDate(2026, 4, 1));
  EXPECT_TRUE(picker_->HoldsDate());
  EXPECT_EQ(picker_->date(), QDate(2026, 4, 1));
  EXPECT_EQ(picker_->text(), picker_->date().toString(ui::ShortDateFormat()));

  // The arrows step from the last date the box held.
  wrong();
  QTest::keyClick(picker_, Qt::Key_Up);
  EXPECT_TRUE(picker_->HoldsDate());
  EXPECT_LE(std::abs(picker_->date().daysTo(QDate(2024, 5, 17))), 366);
}

// The calendar opened by the keys, as every program has them: it ends an
// entry being typed and opens on the date the box held last, the day of a
// wrong text's last date chosen; Escape leaves the wrong text as it was,
// Enter takes the day shown and mends it.
TEST_F(DatePickerTest, TheCalendarOpenedByKeysShowsTheLastDateHeldAndEnterTakesIt) {
  ui::UseDateCalendarKeys();
  QCalendarWidget* calendar = picker_->calendarWidget();
  const auto send = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = picker_;
    if (QWidget* popup = QApplication::activePopupWidget())
      to = popup->focusWidget() ? popup->focusWidget() : popup;
    QTest::keyClick(to, key, mods);
    QApplication::processEvents();
  };
  TabIn();
  Type(InLocaleOrder("3", "6", "2025", "/"));
  send(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(calendar->window()->isVisible());
  EXPECT_EQ(calendar->selectedDate(), QDate(2025, 6, 3));
  send(Qt::Key_Escape);
  EXPECT_EQ(picker_->date(), QDate(2025, 6, 3));

  Entry(InLocaleOrder("31", "4", "2026", "/"));
  ASSERT_FALSE(picker_->HoldsDate());
  QTest::keyClick(after_, Qt::Key_Tab, Qt::ShiftModifier);
  send(Qt::Key_F4);
  ASSERT_TRUE(calendar->window()->isVisible());
  // The last date held is one of the entry's way (the 31st of May where
  // the day comes first), never the box's empty minimum.
  const QDate last = calendar->selectedDate();
  EXPECT_EQ(last.year(), 2024);
  EXPECT_EQ(calendar->monthShown(), last.month());
  EXPECT_EQ(calendar->yearShown(), 2024);
  send(Qt::Key_Right);
  send(Qt::Key_Escape);
  EXPECT_FALSE(calendar->window()->isVisible());
  EXPECT_FALSE(picker_->HoldsDate());
  send(Qt::Key_F4);
  send(Qt::Key_Right);
  send(Qt::Key_Return);
  EXPECT_FALSE(calendar->window()->isVisible());
  EXPECT_TRUE(picker_->HoldsDate());
  EXPECT_EQ(picker_->date(), last.addDays(1));
}

TEST_F(DatePickerTest, TabGoesToTheNextFieldFromAnyPart) {
  TabIn();
  QTest::keyClick(picker_, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after_);
  QTest::keyClick(after_, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), picker_);
  QTest::keyClick(picker_, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), before_);
  EXPECT_EQ(picker_->date(), QDate(2024, 5, 17));
}

TEST_F(DatePickerTest, APartTypedAloneChangesOnlyThatPart) {
  // The first part typed, then Tab: the other parts keep their values.
  TabIn();
  Type("9");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  const QDate d = picker_->date();
  EXPECT_EQ(QApplication::focusWidget(), after_);
  std::string unused;
  const std::string order = AddsDateTime::Win_LocaleDatePattern(unused);
  if (order.rfind("dd", 0) == 0) {
    EXPECT_EQ(d, QDate(2024, 5, 9));
  } else if (order.rfind("mm", 0) == 0) {
    EXPECT_EQ(d, QDate(2024, 9, 17));
  }
}

TEST_F(DatePickerTest, BackspaceTakesBackTheLastDigit) {
  TabIn();
  Type(InLocaleOrder("12", "11", "2023", "/"));
  for (int i = 0; i < 4; ++i) QTest::keyClick(picker_, Qt::Key_Backspace);
  Type("2030");
  QTest::keyClick(picker_, Qt::Key_Tab);
  EXPECT_EQ(picker_->date(), QDate(2030, 11, 12));
}

// A date typed as on a Spanish keyboard, where "/" is Shift+7: the Shift
// pressed before each "/", and any lone modifier or lock key pressed
// between two digits, end no part of the date.  "1/12/26" is the first of
// December, never the 12th of February 2006.
TEST_F(DatePickerTest, AModifierOrLockKeyOnTheWayEndsNoPart) {
  // A step of the entry: a sign typed (with Shift held around it when
  // `shift`), or a key alone, pressed and let go.
  struct Step {
    QString sign;
    Qt::Key alone = Qt::Key_unknown;
    bool shift = false;
  };
  const auto sign = [](const char* s) { return Step{QString::fromUtf8(s)}; };
  const auto shifted = [](const char* s) { return Step{QString::fromUtf8(s), Qt::Key_unknown, true}; };
  const auto alone = [](Qt::Key k) { return Step{QString(), k}; };
  // Day, month and year, each as steps; `sep` goes between them.
  struct Case {
    const char* what;
    std::vector<Step> day, month, year;
    Step sep;
    QDate expected;
  };
  const Case cases[] = {
      {"1/12/26 with Shift+7",
       {sign("1")},
       {sign("1"), sign("2")},
       {sign("2"), sign("6")},
       shifted("/"),
       QDate(2026, 12, 1)},
      {"1/3/26 with Shift+7",
       {sign("1")},
       {sign("3")},
       {sign("2"), sign("6")},
       shifted("/"),
       QDate(2026, 3, 1)},
      {"9/1/26 with Shift+7",
       {sign("9")},
       {sign("1")},
       {sign("2"), sign("6")},
       shifted("/"),
       QDate(2026, 1, 9)},
      {"2/3/2026 with Shift+7",
       {sign("2")},
       {sign("3")},
       {sign("2"), sign("0"), sign("2"), sign("6")},
       shifted("/"),
       QDate(2026, 3, 2)},
      {"1-12-26", {sign("1")}, {sign("1"), sign("2")}, {sign("2"), sign("6")}, sign("-"), QDate(2026, 12, 1)},
      {"1.12.26", {sign("1")}, {sign("1"), sign("2")}, {sign("2"), sign("6")}, sign("."), QDate(2026, 12, 1)},
      {"Shift alone inside the day",
       {sign("1"), alone(Qt::Key_Shift), sign("5")},
       {sign("1"), sign("1")},
       {sign("2"), sign("6")},
       shifted("/"),
       QDate(2026, 11, 15)},
      {"Caps Lock inside the day",
       {sign("1"), alone(Qt::Key_CapsLock), sign("5")},
       {sign("1"), sign("1")},
       {sign("2"), sign("6")},
       sign("/"),
       QDate(2026, 11, 15)},
      {"Num Lock inside the day and the month",
       {sign("1"), alone(Qt::Key_NumLock), sign("5")},
       {sign("1"), alone(Qt::Key_NumLock), sign("1")},
       {sign("2"), sign("0"), sign("2"), sign("6")},
       sign("/"),
       QDate(2026, 11, 15)},
      {"Ctrl, Alt and AltGr alone after a one-digit day",
       {sign("1"), alone(Qt::Key_Control), alone(Qt::Key_Alt), alone(Qt::Key_AltGr)},
       {sign("3")},
       {sign("2"), sign("6")},
       sign("/"),
       QDate(2026, 3, 1)},
  };
  std::string unused;
  const QStringList order = QString::fromStdString(AddsDateTime::Win_LocaleDatePattern(unused)).split('/');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    before_->setFocus();
    picker_->setDate(QDate(2024, 5, 17));
    TabIn();
    std::vector<Step> steps;
    for (const QString& part : order) {
      if (!steps.empty()) steps.push_back(c.sep);
      const std::vector<Step>& p = part == "dd" ? c.day : part == "mm" ? c.month : c.year;
      steps.insert(steps.end(), p.begin(), p.end());
    }
    QWidget* to = QApplication::focusWidget();
    for (const Step& s : steps) {
      if (s.alone != Qt::Key_unknown) {
        QTest::sendKeyEvent(QTest::Click, to, s.alone, QString(), Qt::NoModifier);
        continue;
      }
      // With Shift, the toolkit's test keys press and let go Shift on its
      // own around the sign, as the keyboard does.
      QTest::keyClick(to, s.sign.at(0).toLatin1(), s.shift ? Qt::ShiftModifier : Qt::NoModifier);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(picker_->date().toString("dd/MM/yyyy").toStdString(),
              c.expected.toString("dd/MM/yyyy").toStdString())
        << "the box shows " << picker_->text().toStdString();
    EXPECT_TRUE(picker_->HoldsDate());
    EXPECT_EQ(QApplication::focusWidget(), after_);
  }
}

}  // namespace
