// The search on a real X server of 1024 by 768, without a window manager
// and under openbox: the closing message of a search that passed over many
// files lies on the screen with its button, and a request to close the
// main window that arrives while the search reads the history leaves the
// window, its list file and the found lists whole (the window has no Close
// item at all, so such a request is never served).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "apps/reports_admin/wn_principal_list.h"
#include "suite_data/suite_config.h"
#include "test_support/gui/pump_input.h"
#include "test_support/gui/screen_fit.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/window_manager.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/x11/x11_windows.h"

extern bool g_noXServer;

namespace {

using testing_support::OuterRect;
using testing_support::WaitFor;

class SearchScreenTest : public TempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (g_noXServer) GTEST_SKIP() << "Xvfb is not installed";
    if (GetParam()) {
      wm_ = std::make_unique<testing_support::WindowManager>();
      ASSERT_TRUE(wm_->ready()) << "openbox did not start";
    }
    Chdir();
    ModOstrevo::SetProgramFolder(dir_.string());
    std::ofstream(Path("Travesol.ini"), std::ios::binary) << "[General]\r\nAcceso por usuarios=NO\r\n";
    day_ = Path("Eventos/Historico/2024-01/31/");
    std::filesystem::create_directories(day_);
    for (const char* name : {"A.tti", "B.tti", "C.tti"})
      std::ofstream(day_ + name, std::ios::binary)
          << "[Cliente]\r\nNombre=Calvaro Asistencia\r\n[Vehiculo]\r\nPatente=XYZ987\r\n[Servicio]\r\n"
             "Numero=20240131002\r\n[Finalizado]\r\n";
    window_ = std::make_unique<wnPrincipalList>();
    ASSERT_TRUE(window_->Start());
    ASSERT_TRUE(WaitFor(
        [&] { return window_->isVisible() && x11::Viewable(static_cast<x11::Window>(window_->winId())); }));
    window_->findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2024, 1, 31));
    window_->findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2024, 1, 31));
  }
  void TearDown() override {
    window_.reset();
    wm_.reset();
    TempDirTest::TearDown();
  }

  std::unique_ptr<testing_support::WindowManager> wm_;
  std::unique_ptr<wnPrincipalList> window_;
  std::string day_;
};

TEST_P(SearchScreenTest, TheClosingMessageOfSixtyPassedOverFilesLiesOnTheScreen) {
  for (int i = 0; i < 60; ++i)
    std::ofstream(day_ + "no_es_un_servicio_" + std::to_string(100 + i) + ".txt") << "basura";
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_EQ(screen.size(), QSize(1024, 768));
  std::optional<QRect> box;
  QRect button;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Settled where the window manager (or none) put it.
    if (!b || !testing_support::Settled(b, GetParam())) return;
    box = OuterRect(b);
    QAbstractButton* ok = b->button(QMessageBox::Ok);
    button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    look.stop();
    ok->click();
  });
  look.start(50);
  {
    ui::RealMessageBoxes real;
    window_->cmdBuscar_Click();
  }
  look.stop();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(window_->ListServicio.size(), 3u);
  EXPECT_GE(box->x(), screen.left());
  EXPECT_GE(box->y(), screen.top());
  EXPECT_LE(box->x() + box->width(), screen.left() + screen.width()) << box->width();
  EXPECT_LE(box->y() + box->height(), screen.top() + screen.height()) << box->height();
  EXPECT_TRUE(screen.contains(button))
      << button.x() << "," << button.y() << " " << button.width() << "x" << button.height();
}

TEST_P(SearchScreenTest, ACloseRequestDuringTheSearchLeavesTheWindowAsItWas) {
  const std::string listFile = Path("Cias/" + window_->TmpFileUnique);
  ASSERT_TRUE(std::filesystem::exists(listFile));
  ui::MessageScript quiet;
  {
    testing_support::InputDuringPump close([&] {
      ASSERT_TRUE(x11::PostClose(static_cast<x11::Window>(window_->winId())));
      x11::Sync();
      // Served while the search still runs.
      for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(10000);
      }
    });
    window_->cmdBuscar_Click();
    ASSERT_TRUE(close.ran());
  }
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(std::filesystem::exists(listFile));
  auto* list = window_->findChild<QListWidget*>("ListPreServicio");
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(window_->ListServicio.size(), 3u);
  EXPECT_TRUE(quiet.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Desktop, SearchScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

}  // namespace
