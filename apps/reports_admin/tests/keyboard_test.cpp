// Pellamar's main window as a keyboard-first operator drives it, with the
// keys and clicks sent to the focused widget as the platform sends the
// user's, under both locales: Enter on the buttons the keyboard flows
// reach, a click into a price box and typing, and dates typed as a Spanish
// operator types them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "apps/reports_admin/service_panel.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "apps/reports_admin/wn_search_reportes.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "suite_data/suite_config.h"
#include "test_support/file_bytes.h"
#include "test_support/suite/config_snapshot.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/controls/date_picker.h"

namespace {

// Two priced-to-be services of the 5th of March 2026 in their day folder.
class KeyboardTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Chdir();
    ModOstrevo::SetProgramFolder(dir_.string());
    WriteBytes(Path("Travesol.ini"), "[General]\r\nAcceso por usuarios=NO\r\n");
    for (const std::string plate : {"KEY001", "KEY002"})
      WriteBytes(Path("Eventos/Historico/2026-03/05/" + plate + ".tti"),
                 "[Cliente]\r\nNombre=Norte\r\n[Vehiculo]\r\nPatente=" + plate +
                     "\r\n[Servicio]\r\nNumero=20260305001\r\n");
    WriteBytes(Path("GenPrecios.def"),
               "[Valido]\r\nMovida Urbana=1\r\n"
               "[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=10\r\nPrecio Km. Adicional=2\r\n");
    window_ = std::make_unique<wnPrincipalList>();
    ASSERT_TRUE(window_->Start());
    window_->show();
    QApplication::setActiveWindow(window_.get());
    from_ = window_->findChild<QDateEdit*>("SeekFechaIni");
    from_->setDate(QDate(2026, 3, 1));
    window_->findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2026, 3, 31));
    window_->cmdBuscar_Click();
    list_ = window_->findChild<QListWidget*>("ListPreServicio");
    ASSERT_EQ(list_->count(), 2);
  }
  void TearDown() override {
    window_.reset();
    TempDirTest::TearDown();
  }

  QLineEdit* Box(const char* name) { return window_->findChild<QLineEdit*>(name); }
  QPushButton* Button(const char* name) { return window_->findChild<QPushButton*>(name); }
  static QWidget* Focused() { return QApplication::focusWidget(); }
  static void Enter() { QTest::keyClick(Focused(), Qt::Key_Return); }
  static std::string Decimal() { return AddsCore::Win_LocaleDecimalSeparator(); }

  // The first service shown and priced inside the radius.
  void PriceFirst() {
    list_->setCurrentRow(0);
    window_->findChildren<QRadioButton*>("OpcionMovidaUrbana")[0]->click();
    ASSERT_EQ(ui::S(Box("PrecioMovidaUrbana")->text()), "10" + Decimal() + "00");
    ASSERT_TRUE(Box("PrecioMovidaUrbana")->isVisible());
  }

  // The suite's settings as they were, put back after the test.
  ConfigSnapshot config_;
  ui::MessageScript quiet_;
  std::unique_ptr<wnPrincipalList> window_;
  QDateEdit* from_ = nullptr;
  QListWidget* list_ = nullptr;
};

// After "Precio Total" the focus is on "&Asignar", and Enter presses it.
TEST_F(KeyboardTest, EnterAfterPrecioTotalAsksToAssign) {
  PriceFirst();
  Box("PrecioTotal")->setFocus();
  Enter();
  ASSERT_EQ(Focused(), Button("cmdAsignar"));
  ui::MessageScript no({ui::MsgResult::No});
  Enter();
  ASSERT_EQ(no.shown().size(), 1u);
  EXPECT_EQ(no.shown()[0].title, "Asignar Precios");
  EXPECT_EQ(list_->count(), 2);  // "No": nothing assigned
}

// Enter in the word search's box searches and leaves the focus on
// "&Siguiente"; Enter there goes on to the next service.
TEST_F(KeyboardTest, EnterOnSiguienteGoesOnToTheNextService) {
  wnSearchReportes* search = window_->findChild<ServicePanel*>()->SearchWindow();
  search->show();
  QApplication::setActiveWindow(search);
  auto* text = search->findChild<QLineEdit*>("TextoABuscar");
  text->setText("key00");
  text->setFocus();
  Enter();
  EXPECT_EQ(list_->currentRow(), 0);
  ASSERT_EQ(Focused(), search->findChild<QPushButton*>("cmdBuscarSiguiente"));
  Enter();
  EXPECT_EQ(list_->currentRow(), 1);
}

// A click into a price box that holds "10,00" and the amount typed: the
// box holds what was typed, and the total follows it.
TEST_F(KeyboardTest, AClickIntoAPriceBoxAndTypingReplacesTheAmount) {
  PriceFirst();
  for (const char* name : {"PrecioMovidaUrbana", "PrecioTotal"}) {
    QLineEdit* box = Box(name);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    ASSERT_EQ(Focused(), box) << name;
    QTest::keyClicks(box, "12" + ui::Q(Decimal()) + "5");
    EXPECT_EQ(ui::S(box->text()), "12" + Decimal() + "5") << name;
  }
  // The typed total stands until a price changes; then it is computed.
  QLineEdit* base = Box("PrecioMovidaUrbana");
  QTest::mouseClick(base, Qt::LeftButton, Qt::NoModifier, base->rect().center());
  QTest::keyClicks(base, "7");
  EXPECT_EQ(ui::S(Box("PrecioTotal")->text()), "007" + Decimal() + "00");
}

// "13/1/26" typed as a Spanish operator types it: the 13th of January where
// the day comes first; where the month comes first it is no date, the box
// says so and the search does not start until it is mended.
TEST_F(KeyboardTest, ADateThatIsNoDateInTheBoxsOrderStopsTheSearch) {
  std::string unused;
  const bool dayFirst = AddsDateTime::Win_LocaleDatePattern(unused).rfind("dd", 0) == 0;
  int searches = 0;
  QObject::connect(window_.get(), &wnPrincipalList::searchStarted, [&] { ++searches; });
  from_->setFocus();
  QTest::keyClicks(from_, "13/1/26");
  Button("cmdBuscar")->setFocus();
  ui::MessageScript boxes;
  Enter();
  if (dayFirst) {
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(from_->date(), QDate(2026, 1, 13));
    EXPECT_EQ(searches, 1);
    return;
  }
  EXPECT_EQ(searches, 0);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, W("La fecha de \"De:\" no es válida: corríjala para buscar."));
  EXPECT_EQ(Focused(), from_);
  EXPECT_FALSE(ui::DatePicker::EntryIsDate(from_));
  EXPECT_EQ(from_->text(), "13/1/26");
  EXPECT_NE(from_->date(), QDate(2026, 12, 1));
  EXPECT_EQ(list_->count(), 2);  // the last search's services stay

  // Mended (the month first), the search runs.
  QTest::keyClicks(from_, "1/13/26");
  Button("cmdBuscar")->setFocus();
  Enter();
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(from_->date(), QDate(2026, 1, 13));
  EXPECT_EQ(searches, 1);
}

}  // namespace
