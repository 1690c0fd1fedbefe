// The range typed into Pellamar's "De:" and "A:" through the X server
// (xdotool, real key codes) on the Spanish keyboard, where "/" is Shift+7,
// with a lone Shift and Caps Lock on the way, searched by Alt+B and handed
// by the company window to the real ToCalvaro shown inside it, on the
// control room's screen without a window manager and under openbox:
// ToCalvaro's report, which it writes as it starts, names the range typed
// and holds the services of that range only.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QListWidget>
#include <filesystem>
#include <string>

#include "road_test/tests/company_window_steps.h"
#include "road_test/tests/read_sheet.h"
#include "test_support/gui/typing_sweep.h"
#include "ui_helpers/base/message_box.h"

namespace {

namespace fs = std::filesystem;
using namespace road;
using testing_support::WaitFor;

class TypedRange : public CompanyWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    StartPellamar(GetParam(), {{"ToCalvaro", TOCALVARO_PROGRAM}});
    if (IsSkipped() || HasFatalFailure()) return;
    if (!testing_support::UseKeyboard(testing_support::Keyboard::Spanish))
      GTEST_SKIP() << "setxkbmap cannot set the Spanish keyboard";
    // Three services inside the range typed, and one outside it that the
    // range the lone keys on the way used to give (12/02/2006 to
    // 07/12/2026) held instead of two of them.
    for (const char* day : {"2026-02/12", "2026-12/01", "2026-12/15", "2026-12/16"}) {
      const fs::path folder = dir_ / "Eventos/Historico" / day;
      fs::create_directories(folder);
      const std::string number = std::string(day).substr(0, 4) + std::string(day).substr(5, 2) +
                                 std::string(day).substr(8, 2) + "001";
      WriteBytes((folder / "A.tti").string(),
                 "[Cliente]\r\nNombre=Calvaro\r\n[Vehiculo]\r\nPatente=XYZ987\r\n"
                 "[Servicio]\r\nNumero=" +
                     number + "\r\n[Finalizado]\r\nComentario=Demora: 0/&&/\r\n");
    }
  }

  // Keys typed into a date box that a click gave the focus.
  void TypeInto(QWidget* box, const std::vector<std::string>& keys) {
    ASSERT_TRUE(ClickOn(box));
    ASSERT_TRUE(WaitFor([&] { return box->hasFocus() && testing_support::HoldsTheKeyboard(main_.get()); }));
    testing_support::TypingMarks marks;
    ASSERT_TRUE(testing_support::TypeServed(keys, marks));
  }
};

TEST_P(TypedRange, ToCalvaroInTheCompanyWindowReportsTheRangeTyped) {
  ui::MessageScript pellamarBoxes;
  auto* from = main_->findChild<QDateEdit*>("SeekFechaIni");
  auto* to = main_->findChild<QDateEdit*>("SeekFechaFin");
  auto* list = main_->findChild<QListWidget*>("ListPreServicio");
  ASSERT_NO_FATAL_FAILURE(TypeInto(from, {"Home", "type:1", "Shift_L", "type:/12/26"}));
  ASSERT_NO_FATAL_FAILURE(TypeInto(to, {"Home", "type:1", "Caps_Lock", "Caps_Lock", "type:7/12/26"}));
  EXPECT_EQ(from->date().toString("dd/MM/yyyy").toStdString(), "01/12/2026");
  EXPECT_EQ(to->date().toString("dd/MM/yyyy").toStdString(), "17/12/2026");
  int searches = 0;
  QObject::connect(main_.get(), &wnPrincipalList::searchStarted, [&] { ++searches; });
  testing_support::TypingMarks marks;
  ASSERT_TRUE(testing_support::TypeServed({"alt+b"}, marks));
  ASSERT_TRUE(WaitFor([&] { return searches == 1 && list->isVisible(); }, 10000));
  EXPECT_EQ(list->count(), 3);

  std::string report;
  Scenario s;
  OpenCompanyWindow(s);
  ClickInTheList(s, "ToCalvaro");
  StartInside(s, "ToCalvaro");
  XlsWatch watch;
  s.Wait("el reporte de ToCalvaro", [&] {
    for (const auto& e : fs::directory_iterator(dir_ / "Cias"))
      if (e.path().extension() == ".xls") return watch.Complete(e.path(), report);
    return false;
  });
  CloseCompanyWindow(s);
  RunFromPlugins(s);
  ASSERT_FALSE(report.empty());
  fs::path written;
  for (const auto& e : fs::directory_iterator(dir_ / "Cias"))
    if (e.path().extension() == ".xls") written = e.path();
  const Sheet x = ReadSheet(written);
  EXPECT_EQ(x.Text(2, 1), "Desde el 01/12/2026 hasta el 17/12/2026") << x.raw;
  // The firm's row, the period, the headers, the three services and the
  // three total rows.
  EXPECT_EQ(x.rows, 3 + 7) << x.raw;
  EXPECT_TRUE(pellamarBoxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, TypedRange, ::testing::Values(false, true), testing_support::DesktopName);

}  // namespace
