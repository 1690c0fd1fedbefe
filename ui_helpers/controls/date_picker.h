#pragma once
// The date picker of the programs' search dates: the user's short date with
// a four-digit year, a calendar that drops down, and a date typed as an
// operator types it: the day, the month and the year in the locale's order,
// as digits with or without separators ("01/10/2026", "1-10-26",
// "01102026"), the month also by its name ("1 oct 2026").  Tab goes to the
// next field of the window, not to the next part of the date.  A text typed
// that is no date in that order ("13/1/26" where the month comes first,
// "31/4/2026", "29/2/2025") is never read as another date: the box shows it
// as typed, in red, and holds no date until it is mended.
#include <QDate>
#include <QDateEdit>
#include <QPalette>
#include <QString>

namespace ui {

// The user's short date as a display format of Qt's date edits: day, month
// and four-digit year in the order and with the separator of the locale.
QString ShortDateFormat();

class DatePicker : public QDateEdit {
 public:
  explicit DatePicker(QWidget* parent = nullptr);

  // False while the box shows a typed text that is no date; its date()
  // is then its minimum date, never a date the user did not type.
  bool HoldsDate() const { return !wrong_; }
  // Ends an entry still being typed, as leaving the box does (a shortcut
  // key acts with the focus still in it), and tells whether the box then
  // holds a date; any other date box always does.
  static bool EntryIsDate(QDateEdit* box);

  // Arrows and the wheel step from the last date the box held.
  void stepBy(int steps) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  bool focusNextPrevChild(bool next) override;

 private:
  enum class Part { Day, Month, Year };
  Part KindOf(int part) const { return order_[part]; }
  bool Complete(int part) const;
  void Begin();
  void MoveTo(int part);
  void TypeDigit(QChar c);
  void TypeSeparator();
  void TypeLetter(QChar c);
  void Erase();
  // Shows the date the typed parts give, the parts not typed keeping the
  // date the entry began on; a text that is no date is shown as typed.
  // `final`: the entry has ended, and a part still on its way (a lone
  // zero, a three-digit year, the beginning of a month's name) is judged
  // as it stands.
  void Apply(bool final = false);
  // The end of an entry: by Tab, Enter, a click or the focus leaving.
  void Finish();
  int MonthTyped() const;
  void ShowWrong();
  void ShowDate(const QDate& d);

  Part order_[3] = {Part::Day, Part::Month, Part::Year};
  bool typing_ = false;
  int part_ = 0;
  // The last key completed a part and moved on: a separator that follows
  // belongs to that part.
  bool moved_ = false;
  QString typed_[3];
  QDate start_;
  bool wrong_ = false;
  bool settingWrong_ = false;
  // The last date held, and the colours the box had before it went wrong.
  QDate lastGood_;
  QPalette normal_;
};

}  // namespace ui
