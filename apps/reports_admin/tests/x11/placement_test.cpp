// The secondary windows of the main window on a real X server, without a
// window manager and under openbox: each opens centred over the main
// window, whole on the screen, and the keys typed first land in its input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

#include "apps/reports_admin/wn_comentario.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "apps/reports_admin/wn_search_reportes.h"
#include "suite_data/suite_config.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/window_manager.h"
#include "test_support/gui/xvfb_server.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/x11/x11_windows.h"

// SetUp only reads this flag; when it is true the test is skipped before a window manager or a
// window is made.
extern bool g_noXServer;

namespace {

using testing_support::WaitFor;

// The outermost window under the root that holds `w`: the frame that a
// window manager drew around it, or the window itself.
x11::Window Outer(x11::Window w) {
  // Climbs one parent at a time and stops below the root. For a client inside a frame, the first
  // pass moves to the frame and the second meets the root and returns the frame; with no frame the
  // first pass returns `w` itself, which is how Settled tells that no frame exists yet.
  for (;;) {
    const x11::Window p = x11::Parent(w);
    if (!p || p == x11::Root()) return w;
    w = p;
  }
}

x11::Rect OuterRect(QWidget* w) {
  // Requests still queued must reach the server first, or the geometry read could be older than
  // the last move.
  x11::Sync();
  return x11::Geometry(Outer(static_cast<x11::Window>(w->winId()))).value_or(x11::Rect{});
}

// Shown, framed by the window manager when there is one, and no longer
// being moved.
bool Settled(QWidget* w, bool managed) {
  const x11::Window id = static_cast<x11::Window>(w->winId());
  if (!w->isVisible() || !x11::Viewable(id)) return false;
  if (managed && Outer(id) == id) return false;
  const x11::Rect first = OuterRect(w);
  // Five rounds, each sleeping 20 ms, put at least 100 ms between the two readings; events are
  // handled meanwhile so that a pending move or resize can take effect and show up as a
  // difference.
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    ::usleep(20000);
  }
  const x11::Rect then = OuterRect(w);
  return first.x == then.x && first.y == then.y && first.width == then.width && first.height == then.height;
}

// The parameter is true for the run under openbox and false for the one with no window manager.
class PlacementTest : public TempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // A skip here still leads to TearDown, where resetting the empty pointers does nothing.
    if (g_noXServer) GTEST_SKIP() << "Xvfb is not installed";
    if (GetParam()) {
      // Started before the main window is made, so that the window is framed when it is first
      // shown.
      wm_ = std::make_unique<testing_support::WindowManager>();
      ASSERT_TRUE(wm_->ready()) << "openbox did not start";
    }
    Chdir();
    ModOstrevo::SetProgramFolder(dir_.string());
    std::ofstream(Path("Travesol.ini"), std::ios::binary) << "[General]\r\nAcceso por usuarios=NO\r\n";
    // The folder spells the day searched below, 2024-01/31, and its single file is the one service
    // the count expects.
    std::filesystem::create_directories(Path("Eventos/Historico/2024-01/31"));
    std::ofstream(Path("Eventos/Historico/2024-01/31/A.tti"), std::ios::binary)
        << "[Cliente]\r\nNombre=Calvaro Asistencia\r\n[Vehiculo]\r\nPatente=XYZ987\r\n[Servicio]\r\n"
           "Numero=20240131002\r\n[Finalizado]\r\nComentario=Demora: 0/&&/\r\n";
    window_ = std::make_unique<wnPrincipalList>();
    ASSERT_TRUE(window_->Start());
    // The main window must have stopped moving, since its place is the reference for the centring
    // checks.
    ASSERT_TRUE(WaitFor([&] { return Settled(window_.get(), GetParam()); }));
    window_->findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2024, 1, 31));
    window_->findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2024, 1, 31));
    window_->cmdBuscar_Click();
    auto* list = window_->findChild<QListWidget*>("ListPreServicio");
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
  }
  void TearDown() override {
    // The window goes first, while its window manager and the test's folder still exist.
    window_.reset();
    wm_.reset();
    TempDirTest::TearDown();
  }

  // Centred over the main window (within a title bar's height) and whole
  // on the screen.
  void ExpectCentredOnScreen(QWidget* w) {
    const x11::Rect owner = OuterRect(window_.get());
    const x11::Rect r = OuterRect(w);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_GE(r.x, screen.left());
    EXPECT_GE(r.y, screen.top());
    // Left plus width is used because QRect::right() is one less: on a screen 1366 wide starting
    // at 0, a window at 366 and 1000 wide ends at 1366 and just fits.
    EXPECT_LE(r.x + r.width, screen.left() + screen.width());
    EXPECT_LE(r.y + r.height, screen.top() + screen.height());
    // With an owner at 100 and 800 wide the centre is 500, so a window 300 wide may lie from 318
    // to 382.
    EXPECT_NEAR(r.x + r.width / 2, owner.x + owner.width / 2, 32) << r.x << "," << r.y;
    EXPECT_NEAR(r.y + r.height / 2, owner.y + owner.height / 2, 32) << r.x << "," << r.y;
  }

  // Types as the keyboard does, into whatever holds the X input focus.
  static void Type(const std::string& text) {
    // A failure here ends only Type, not the test that called it.
    ASSERT_EQ(testing_support::RunTool({"xdotool", "type", "--delay", "30", text}), 0);
  }

  ui::MessageScript quiet_;
  std::unique_ptr<testing_support::WindowManager> wm_;
  std::unique_ptr<wnPrincipalList> window_;
};

TEST_P(PlacementTest, WordSearchOpensCentredWithTheKeysInItsText) {
  window_->findChild<QPushButton*>("cmdBuscarDentro")->click();
  auto* search = window_->findChild<wnSearchReportes*>();
  ASSERT_NE(search, nullptr);
  // Keys go to whichever window has the focus, so typing waits until the search is active.
  ASSERT_TRUE(WaitFor([&] { return Settled(search, GetParam()) && search->isActiveWindow(); }));
  ExpectCentredOnScreen(search);
  auto* text = search->findChild<QLineEdit*>("TextoABuscar");
  Type("xyz");
  EXPECT_TRUE(WaitFor([&] { return text->text() == "xyz"; }, 5000)) << text->text().toStdString();
}

TEST_P(PlacementTest, CommentWindowOpensCentredWithTheKeysInItsText) {
  bool seen = false;
  QString typed;
  // Queued before the click because the click blocks in the comment window's modal loop, which is
  // where this runs; the captured locals outlive it.
  QTimer::singleShot(0, [&] {
    auto* comment = qobject_cast<wnComentario*>(QApplication::activeModalWidget());
    if (!comment) return;
    seen = true;
    if (WaitFor([&] { return Settled(comment, GetParam()) && comment->isActiveWindow(); })) {
      ExpectCentredOnScreen(comment);
      auto* text = comment->findChild<QLineEdit*>("NewComentario");
      Type("revisar");
      // The result is not checked here: whatever arrived is kept in `typed` and compared after the
      // window closes.
      WaitFor([&] { return text->text() == "revisar"; }, 5000);
      typed = text->text();
    }
    // Reached even when the window never settled, since without it the click below would not
    // return.
    comment->reject();
  });
  window_->findChild<QPushButton*>("cmdCambia")->click();
  EXPECT_TRUE(seen);
  EXPECT_EQ(typed.toStdString(), "revisar");
}

INSTANTIATE_TEST_SUITE_P(Desktop, PlacementTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

}  // namespace
