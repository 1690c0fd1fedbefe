// Pellamar's main window maximised and restored under openbox by double
// clicks on its title bar, sent through the X server: restoring gives back
// the place and the size the window had before it was maximised.
#include <gtest/gtest.h>

#include <QApplication>
#include <fstream>
#include <memory>
#include <string>

#include "apps/reports_admin/wn_principal_list.h"
#include "suite_data/suite_config.h"
#include "test_support/gui/screen_fit.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/window_manager.h"
#include "test_support/gui/xvfb_server.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/x11/x11_windows.h"

extern bool g_noXServer;

namespace {

using testing_support::OuterRect;
using testing_support::Settled;
using testing_support::WaitFor;

std::string Text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

class MainWindowMaximise : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (g_noXServer) GTEST_SKIP() << "Xvfb is not installed";
    wm_ = std::make_unique<testing_support::WindowManager>();
    ASSERT_TRUE(wm_->ready()) << "openbox did not start";
    Chdir();
    ModOstrevo::SetProgramFolder(dir_.string());
    std::ofstream(Path("Travesol.ini"), std::ios::binary) << "[General]\r\nAcceso por usuarios=NO\r\n";
    window_ = std::make_unique<wnPrincipalList>();
    ASSERT_TRUE(window_->Start());
    ASSERT_TRUE(WaitFor([&] { return Settled(window_.get(), true); }));
  }
  void TearDown() override {
    window_.reset();
    wm_.reset();
    TempDirTest::TearDown();
  }

  // A double click in the middle of the title bar, as the user makes it.
  void DoubleClickTitleBar() {
    const QRect outer = OuterRect(window_.get());
    const QRect inner(window_->mapToGlobal(QPoint(0, 0)), window_->size());
    const int x = outer.x() + outer.width() / 2;
    const int y = outer.y() + (inner.y() - outer.y()) / 2;
    ASSERT_EQ(testing_support::RunTool({"xdotool", "mousemove", "--sync", std::to_string(x),
                                        std::to_string(y), "click", "--repeat", "2", "--delay", "80", "1"}),
              0);
  }

  bool Maximised() const { return x11::IsMaximized(static_cast<x11::Window>(window_->winId())); }

  std::unique_ptr<testing_support::WindowManager> wm_;
  std::unique_ptr<wnPrincipalList> window_;
};

TEST_F(MainWindowMaximise, ASecondDoubleClickOnTheTitleBarGivesBackThePlaceAndSizeItHad) {
  const QRect before = OuterRect(window_.get());
  const QRect area = testing_support::WorkArea();
  ASSERT_NE(before, area) << "the window already fills the work area: " << Text(before);
  // Twice: the second round starts from the place the first gave back.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    DoubleClickTitleBar();
    ASSERT_TRUE(WaitFor([&] { return Maximised() && Settled(window_.get(), true); }))
        << "not maximised: " << Text(OuterRect(window_.get()));
    EXPECT_EQ(OuterRect(window_.get()), area) << Text(OuterRect(window_.get()));
    DoubleClickTitleBar();
    ASSERT_TRUE(WaitFor([&] { return !Maximised() && Settled(window_.get(), true); }))
        << "still maximised: " << Text(OuterRect(window_.get()));
    // Settled again after anything that the frame's change set off.
    WaitFor([&] { return OuterRect(window_.get()) == before && Settled(window_.get(), true); }, 3000);
    EXPECT_EQ(Text(OuterRect(window_.get())), Text(before));
  }
}

}  // namespace
