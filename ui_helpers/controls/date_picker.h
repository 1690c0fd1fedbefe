#pragma once
// The date picker of the programs' search dates: the user's short date with
// a four-digit year, a calendar that drops down, and a date typed as an
// operator types it: the day, the month and the year in the locale's order,
// as digits with or without separators ("01/10/2026", "1-10-26",
// "01102026"), the month also by its name ("1 oct 2026").  Tab goes to the
// next field of the window, not to the next part of the date.
#include <QDate>
#include <QDateEdit>
#include <QString>

namespace ui {

// The user's short date as a display format of Qt's date edits: day, month
// and four-digit year in the order and with the separator of the locale.
QString ShortDateFormat();

class DatePicker : public QDateEdit {
 public:
  explicit DatePicker(QWidget* parent = nullptr);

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
  // date the entry began on.
  void Apply();
  int MonthTyped() const;

  Part order_[3] = {Part::Day, Part::Month, Part::Year};
  bool typing_ = false;
  int part_ = 0;
  // The last key completed a part and moved on: a separator that follows
  // belongs to that part.
  bool moved_ = false;
  QString typed_[3];
  QDate start_;
};

}  // namespace ui
