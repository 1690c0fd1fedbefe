#include "ui_helpers/controls/date_picker.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <algorithm>

#include "core/datetime/adds_datetime.h"
#include "ui_helpers/base/ui_text.h"

namespace ui {
namespace {

// A separator of Qt's date formats that is a letter or a quote is quoted.
QString FormatSeparator(const std::string& sep) {
  QString s = ui::Q(sep.empty() ? std::string("/") : sep);
  if (s.contains(QLatin1Char('\''))) s.replace(QLatin1Char('\''), QLatin1String("''"));
  bool letters = false;
  for (QChar c : s) letters = letters || c.isLetter() || c == QLatin1Char('\'');
  return letters ? QLatin1Char('\'') + s + QLatin1Char('\'') : s;
}

// A year typed with one or two digits falls in 1930 to 2029.
int FullYear(int typed, int digits) {
  if (digits > 2) return typed;
  return typed < 30 ? 2000 + typed : 1900 + typed;
}

}  // namespace

QString ShortDateFormat() {
  std::string sep;
  const QStringList order = ui::Q(AddsDateTime::Win_LocaleDatePattern(sep)).split(QLatin1Char('/'));
  QStringList parts;
  for (const QString& p : order) {
    if (p == QLatin1String("dd")) parts << QStringLiteral("dd");
    if (p == QLatin1String("mm")) parts << QStringLiteral("MM");
    if (p == QLatin1String("yyyy")) parts << QStringLiteral("yyyy");
  }
  if (parts.size() != 3) parts = {QStringLiteral("dd"), QStringLiteral("MM"), QStringLiteral("yyyy")};
  return parts.join(FormatSeparator(sep));
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  // The calendar speaks the programs' language; the date's form is the user's.
  setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
  const QString format = ShortDateFormat();
  setDisplayFormat(format);
  int part = 0;
  for (int i = 0; i < format.size() && part < 3; ++i) {
    const QChar c = format[i];
    if (c != QLatin1Char('d') && c != QLatin1Char('M') && c != QLatin1Char('y')) continue;
    order_[part++] = c == QLatin1Char('d') ? Part::Day : c == QLatin1Char('M') ? Part::Month : Part::Year;
    while (i + 1 < format.size() && format[i + 1] == c) ++i;
  }
  lastGood_ = date();
  // A date chosen in the calendar, or set by the window, mends a wrong text.
  connect(this, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    if (settingWrong_) return;
    if (wrong_) ShowDate(d);
    lastGood_ = d;
  });
}

bool DatePicker::EntryIsDate(QDateEdit* box) {
  auto* picker = dynamic_cast<DatePicker*>(box);
  if (!picker) return true;
  picker->Finish();
  return picker->HoldsDate();
}

void DatePicker::stepBy(int steps) {
  if (wrong_) {
    typing_ = false;
    ShowDate(lastGood_);
  }
  QDateEdit::stepBy(steps);
}

void DatePicker::Finish() {
  if (typing_) Apply(true);
  typing_ = false;
}

bool DatePicker::focusNextPrevChild(bool next) {
  // Tab leaves the picker; the parts are walked by typing.
  Finish();
  return QWidget::focusNextPrevChild(next);
}

void DatePicker::focusInEvent(QFocusEvent* e) {
  typing_ = false;
  QDateEdit::focusInEvent(e);
}

void DatePicker::focusOutEvent(QFocusEvent* e) {
  Finish();
  QDateEdit::focusOutEvent(e);
}

void DatePicker::mousePressEvent(QMouseEvent* e) {
  // A click picks the part the next keys go to.
  Finish();
  QDateEdit::mousePressEvent(e);
  // The calendar of a wrong text opens on the last date held, its day
  // chosen there: Enter takes it, the arrows go on from it.  Only the day
  // taken reaches the box.
  if (wrong_ && calendarWidget()) {
    const QSignalBlocker quiet(calendarWidget());
    calendarWidget()->setSelectedDate(lastGood_);
    calendarWidget()->setCurrentPage(lastGood_.year(), lastGood_.month());
  }
}

void DatePicker::keyPressEvent(QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  const QString text = e->text();
  if (mods == Qt::NoModifier && text.size() == 1) {
    const QChar c = text[0];
    if (c.isDigit()) {
      TypeDigit(c);
      return e->accept();
    }
    if (c.isLetter()) {
      TypeLetter(c);
      return e->accept();
    }
    if (c.isSpace() || c.isPunct() || c.isSymbol()) {
      TypeSeparator();
      return e->accept();
    }
  }
  // Back in a wrong text, Backspace takes back what was typed.
  if ((typing_ || wrong_) && e->key() == Qt::Key_Backspace && mods == Qt::NoModifier) {
    typing_ = true;
    Erase();
    return e->accept();
  }
  // Any other key ends the entry.  A key that only changes a modifier or a
  // lock (Shift before the "/" of a Spanish keyboard, Caps Lock, Num Lock
  // before the keypad's digits) never gets here: the window layer takes it
  // as no key, so the part being typed goes on with the next digit.
  Finish();
  // A wrong text is not edited as the date edit's own text.
  if (wrong_ && e->key() == Qt::Key_Delete) return e->accept();
  QDateEdit::keyPressEvent(e);
}

void DatePicker::Begin() {
  typing_ = true;
  moved_ = false;
  start_ = wrong_ ? lastGood_ : date();
  for (QString& t : typed_) t.clear();
  // A wrong text has no parts to pick: typing it again begins at the first.
  const int section = wrong_ ? 0 : currentSectionIndex();
  part_ = section >= 0 && section < 3 ? section : 0;
}

void DatePicker::MoveTo(int part) {
  part_ = part;
  setCurrentSectionIndex(part_);
}

bool DatePicker::Complete(int part) const {
  const QString& t = typed_[part];
  if (t.isEmpty() || !t[0].isDigit()) return false;
  switch (KindOf(part)) {
    case Part::Day:
      return t.size() >= 2 || t[0].digitValue() > 3;
    case Part::Month:
      return t.size() >= 2 || t[0].digitValue() > 1;
    case Part::Year:
      return t.size() >= 4;
  }
  return false;
}

void DatePicker::TypeDigit(QChar c) {
  if (!typing_) Begin();
  const bool monthName = !typed_[part_].isEmpty() && typed_[part_][0].isLetter();
  if (monthName || Complete(part_)) {
    if (part_ == 2) return;
    MoveTo(part_ + 1);
  }
  typed_[part_] += c;
  moved_ = false;
  Apply();
  if (Complete(part_) && part_ < 2) {
    MoveTo(part_ + 1);
    moved_ = true;
  }
}

void DatePicker::TypeSeparator() {
  if (!typing_) Begin();
  if (moved_) {
    moved_ = false;
    return;
  }
  if (!typed_[part_].isEmpty() && part_ < 2) MoveTo(part_ + 1);
}

void DatePicker::TypeLetter(QChar c) {
  if (!typing_) Begin();
  if (KindOf(part_) != Part::Month && !typed_[part_].isEmpty() && part_ < 2 &&
      KindOf(part_ + 1) == Part::Month)
    MoveTo(part_ + 1);
  if (KindOf(part_) != Part::Month) return;
  if (!typed_[part_].isEmpty() && typed_[part_][0].isDigit()) return;
  typed_[part_] += c;
  moved_ = false;
  Apply();
}

void DatePicker::Erase() {
  if (typed_[part_].isEmpty() && part_ > 0) MoveTo(part_ - 1);
  typed_[part_].chop(1);
  moved_ = false;
  Apply();
}

int DatePicker::MonthTyped() const {
  for (int p = 0; p < 3; ++p) {
    if (KindOf(p) != Part::Month || typed_[p].isEmpty()) continue;
    const QString& t = typed_[p];
    if (t[0].isDigit()) return t.toInt();
    // A name, or the beginning of one that no other month shares, in the
    // programs' language or the user's.
    int found = 0;
    for (const QLocale& l : {QLocale(QLocale::Spanish, QLocale::Spain), QLocale::system()}) {
      for (int m = 1; m <= 12; ++m) {
        for (QLocale::FormatType f : {QLocale::LongFormat, QLocale::ShortFormat}) {
          QString name = l.standaloneMonthName(m, f);
          if (name.endsWith(QLatin1Char('.'))) name.chop(1);
          if (!name.startsWith(t, Qt::CaseInsensitive)) continue;
          if (found && found != m) return 0;
          found = m;
        }
      }
    }
    return found;
  }
  return 0;
}

void DatePicker::Apply(bool final) {
  int day = start_.day(), month = start_.month(), year = start_.year();
  bool wrong = false;
  for (int p = 0; p < 3; ++p) {
    const QString& t = typed_[p];
    if (t.isEmpty()) continue;
    // The part the keys go to, which the next key may still make right.
    const bool onItsWay = !final && p == part_ && !Complete(p);
    switch (KindOf(p)) {
      case Part::Day: {
        const int v = t.toInt();
        if (v >= 1 && v <= 31)
          day = v;
        else if (!(onItsWay && v == 0))
          wrong = true;
        break;
      }
      case Part::Month:
        if (t[0].isDigit()) {
          const int v = t.toInt();
          if (v >= 1 && v <= 12)
            month = v;
          else if (!(onItsWay && v == 0))
            wrong = true;
        } else if (const int m = MonthTyped()) {
          month = m;
        } else if (final || p != part_) {
          wrong = true;  // no month's name, or the beginning of two
        }
        break;
      case Part::Year:
        // Three digits are a year on its way to four: the shown one stays.
        if (t.size() != 3)
          year = FullYear(t.toInt(), t.size());
        else if (final)
          wrong = true;
        break;
    }
  }
  const QDate d(year, month, day);
  if (wrong || !d.isValid()) {
    ShowWrong();
  } else {
    ShowDate(d);
  }
  setCurrentSectionIndex(part_);
}

void DatePicker::ShowDate(const QDate& d) {
  if (wrong_) {
    wrong_ = false;
    settingWrong_ = true;
    setSpecialValueText(QString());
    setPalette(normal_);
    settingWrong_ = false;
  }
  if (d.isValid()) setDate(d);
}

void DatePicker::ShowWrong() {
  // The parts as typed, those not typed as the date the entry began on.
  std::string sep;
  AddsDateTime::Win_LocaleDatePattern(sep);
  QStringList parts;
  for (int p = 0; p < 3; ++p) {
    if (!typed_[p].isEmpty()) {
      parts << typed_[p];
      continue;
    }
    switch (KindOf(p)) {
      case Part::Day:
        parts << start_.toString(QStringLiteral("dd"));
        break;
      case Part::Month:
        parts << start_.toString(QStringLiteral("MM"));
        break;
      case Part::Year:
        parts << start_.toString(QStringLiteral("yyyy"));
        break;
    }
  }
  const QString text = parts.join(ui::Q(sep.empty() ? std::string("/") : sep));
  settingWrong_ = true;
  if (!wrong_) {
    normal_ = palette();
    QPalette red = normal_;
    red.setColor(QPalette::Text, Qt::red);
    setPalette(red);
  }
  wrong_ = true;
  // Shown in place of the date: the box holds its minimum date meanwhile.
  setSpecialValueText(text);
  setDate(minimumDate());
  settingWrong_ = false;
}

}  // namespace ui
