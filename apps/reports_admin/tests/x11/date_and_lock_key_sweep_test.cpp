// Pellamar's date boxes and the keys that only change a modifier or a lock,
// pressed through the X server (xdotool) on a Spanish keyboard, on screens
// of 1366x768 and 1024x768, without a window manager and under openbox.
// "De:" and "A:" open their calendar with Alt+Down and F4 and close it with
// Alt+Up, F4 and Escape without changing the search's range; Enter takes the
// day shown.  In every box of each window the program opens (the main
// window, while showing and while editing a service, the word search, the
// comments, the company window and the listing's boxes) Num Lock, Caps
// Lock, Scroll Lock, Shift, Ctrl, Alt, AltGr, Super and Compose on their own
// keep the focus in the box and change nothing.
#include "test_support/gui/date_and_lock_key_sweep.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <string>

#include "apps/reports_admin/wn_listing.h"
#include "apps/reports_admin/wn_search_reportes.h"
#include "pellamar_on_x.h"

namespace {

using testing_support::HoldsTheKeyboard;
using testing_support::SweepDateAndLockKeys;
using testing_support::SweepDateAndLockKeysOfNextModal;
using testing_support::WaitFor;

using PellamarDateAndLockKeys = x_input::PellamarOnX;

// "De:" and "A:" themselves, and the search they give afterwards: the range
// the boxes were left with.
TEST_P(PellamarDateAndLockKeys, TheSearchDatesOpenTheirCalendarByKeysAndKeepTheRange) {
  int swept = 0;
  EXPECT_EQ(testing_support::DateBoxesOpenTheirCalendarByKeys(window_.get(), &swept), "");
  EXPECT_EQ(swept, 2) << "De: and A: not both swept";
  for (const char* name : {"SeekFechaIni", "SeekFechaFin"})
    EXPECT_EQ(window_->findChild<QDateEdit*>(name)->date(), QDate(2024, 1, 31)) << name;
  window_->cmdBuscar_Click();
  EXPECT_EQ(list_->count(), ServicesOfTheDay());
}

// Where the calendar drops down a box's arrow, as the style draws it.
QPoint ArrowOf(QDateEdit* box) {
  QStyleOptionComboBox opt;
  opt.initFrom(box);
  opt.editable = true;
  opt.subControls = QStyle::SC_All;
  return box->mapToGlobal(
      box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box).center());
}

// Where the open calendar shows the day `day` of the month it shows (one of
// 13 to 22, which no day of the months beside it shares there).
QPoint DayInCalendar(QDateEdit* box, int day) {
  auto* view = box->calendarWidget()->findChild<QTableView*>();
  if (!view) return {};
  const QAbstractItemModel* m = view->model();
  for (int r = 0; r < m->rowCount(); ++r)
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->index(r, c).data().toString() == QString::number(day))
        return view->viewport()->mapToGlobal(view->visualRect(m->index(r, c)).center());
  return {};
}

// The mouse beside the keys: a click on the arrow opens the calendar, a
// click on a day takes it, and a click outside closes it leaving the date
// that the keys only showed.
TEST_P(PellamarDateAndLockKeys, TheMouseOpensTheCalendarTakesADayAndAClickOutsideLeavesTheDate) {
  auto* from = window_->findChild<QDateEdit*>("SeekFechaIni");
  const auto open = [&] { return from->calendarWidget()->window()->isVisible(); };
  x_input::ClickAt(ArrowOf(from));
  ASSERT_TRUE(WaitFor(open)) << "a click on the arrow opened no calendar";
  const QPoint day = DayInCalendar(from, 20);
  ASSERT_FALSE(day.isNull());
  x_input::ClickAt(day);
  EXPECT_TRUE(WaitFor([&] { return !open(); }));
  EXPECT_EQ(from->date(), QDate(2024, 1, 20));

  ASSERT_TRUE(WaitFor([&] { return from->hasFocus() && HoldsTheKeyboard(window_.get()); }));
  x_input::Key("F4");
  ASSERT_TRUE(WaitFor(open));
  x_input::Key("Right");
  x_input::Key("Right");
  x_input::Serve(200);
  EXPECT_EQ(from->date(), QDate(2024, 1, 20)) << "the arrows changed the box";
  // Out of the calendar's way: the list of services below the search row.
  const QPoint outside = x_input::CentreOf(list_);
  ASSERT_FALSE(x_input::ScreenRect(from->calendarWidget()->window()).contains(outside));
  x_input::ClickAt(outside);
  EXPECT_TRUE(WaitFor([&] { return !open(); }));
  x_input::Serve(200);
  EXPECT_EQ(from->date(), QDate(2024, 1, 20));
}

TEST_P(PellamarDateAndLockKeys, EveryBoxOfEachWindowKeepsTheFocusOnALoneModifierOrLock) {
  int swept = 0;
  EXPECT_EQ(testing_support::LoneModifierKeysKeepTheFocus(window_.get(), &swept), "");
  EXPECT_GE(swept, 5) << "too few boxes of the main window swept";
  // Editing makes the service's boxes typed ones.
  auto* modificar = window_->findChild<QPushButton*>("cmdModificarServicio");
  modificar->click();
  EXPECT_EQ(SweepDateAndLockKeys(window_.get()), "");
  modificar->click();

  x_input::ClickAt(x_input::CentreOf(window_->findChild<QPushButton*>("cmdBuscarDentro")));
  wnSearchReportes* search = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    search = window_->findChild<wnSearchReportes*>();
    return HoldsTheKeyboard(search);
  })) << "the word search holds no keyboard";
  EXPECT_EQ(SweepDateAndLockKeys(search), "");
  search->hide();
  ASSERT_TRUE(WaitFor([&] { return HoldsTheKeyboard(window_.get()); }));

  EXPECT_EQ(SweepDateAndLockKeysOfNextModal([&] { window_->findChild<QPushButton*>("cmdCambia")->click(); }),
            "")
      << "the comments";
  EXPECT_EQ(
      SweepDateAndLockKeysOfNextModal([&] { window_->findChild<QPushButton*>("cmdDisketteCia")->click(); }),
      "")
      << "the company window";
  ui::RealMessageBoxes real;
  auto* listing = window_->findChild<ListadoEventos*>();
  ASSERT_NE(listing, nullptr);
  EXPECT_EQ(SweepDateAndLockKeysOfNextModal([&] { listing->GuardarListadoRTF(); }), "") << "the file's name";
  EXPECT_EQ(SweepDateAndLockKeysOfNextModal([&] { listing->ImprimirListado(); }), "") << "the question";
}

INSTANTIATE_TEST_SUITE_P(Desktop, PellamarDateAndLockKeys, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
