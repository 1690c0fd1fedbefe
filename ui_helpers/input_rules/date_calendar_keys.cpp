#include "ui_helpers/input_rules/date_calendar_keys.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "ui_helpers/input_rules/app_event_filter.h"

namespace ui {
namespace {

enum class CalendarKey { None, Open, Close, AltUp };

CalendarKey KindOf(const QKeyEvent* k) {
  const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
  if (k->key() == Qt::Key_F4 && mods == Qt::NoModifier) return CalendarKey::Open;
  if (mods != Qt::AltModifier) return CalendarKey::None;
  if (k->key() == Qt::Key_Down) return CalendarKey::Open;
  if (k->key() == Qt::Key_Up) return CalendarKey::AltUp;
  return CalendarKey::None;
}

QDateTimeEdit* WithCalendar(QObject* o) {
  auto* box = qobject_cast<QDateTimeEdit*>(o);
  return box && box->calendarPopup() ? box : nullptr;
}

// The date box whose calendar `w` is, or lies in; none for any other
// widget.  The calendar drops down as a window of its own, owned by its box.
QDateTimeEdit* BoxOfCalendar(const QWidget* w) {
  const QWidget* window = w->window();
  if (window->windowType() != Qt::Popup) return nullptr;
  QDateTimeEdit* box = WithCalendar(window->parentWidget());
  return box && box->calendarWidget() && box->calendarWidget()->window() == window ? box : nullptr;
}

// As a click on the box's arrow opens it: the box ends what is being typed
// and opens its calendar on the date it holds (a read-only box opens none).
void OpenCalendar(QDateTimeEdit* box) {
  QStyleOptionComboBox opt;
  opt.initFrom(box);
  opt.editable = true;
  opt.subControls = QStyle::SC_All;
  const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box);
  if (arrow.isEmpty()) return;
  const QPointF at = QRectF(arrow).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(box, &press);
}

class DateCalendarKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType()) {
      auto* w = static_cast<QWidget*>(o);
      if (w->isWindow())
        if (QDateTimeEdit* box = BoxOfCalendar(w)) KeepDateWhileBrowsing(w, box);
      return false;
    }
    if (e->type() != QEvent::KeyPress || !o->isWidgetType()) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const CalendarKey kind = KindOf(k);
    if (kind == CalendarKey::None) return false;
    if (QDateTimeEdit* box = BoxOfCalendar(static_cast<QWidget*>(o))) {
      // Every one of these keys closes the open calendar.
      box->calendarWidget()->window()->hide();
    } else if (QDateTimeEdit* closed = WithCalendar(o)) {
      if (kind == CalendarKey::Open) OpenCalendar(closed);
    } else {
      return false;
    }
    k->accept();
    return true;
  }

 private:
  // The toolkit's calendar sets the box to each day the arrows move to;
  // here the box keeps its date until a day is taken (Enter, a click),
  // which the calendar still hands to the box.
  static void KeepDateWhileBrowsing(QWidget* calendar, QDateTimeEdit* box) {
    QObject::disconnect(calendar, SIGNAL(newDateSelected(QDate)), box, nullptr);
  }
};

}  // namespace

void UseDateCalendarKeys() { InstallApplicationFilter<DateCalendarKeys>(); }

}  // namespace ui
