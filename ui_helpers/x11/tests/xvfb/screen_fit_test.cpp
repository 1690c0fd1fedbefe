// The screen check that the window tests share, on small windows whose
// faults are known, on a real X server with and without openbox.
#include "test_support/gui/screen_fit.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "test_support/gui/window_manager.h"
#include "x11_support.h"

namespace {

using testing_support::ControlsOutOfReach;
using testing_support::OverlappingControls;
using testing_support::ScreenMisfits;
using testing_support::ShowSettled;
using testing_support::WorkArea;

// The flag parameter decides whether openbox runs, so each test is run once without a window
// manager and once under one. SetUp makes a hidden window only; a test adds its controls, sets the
// size and then calls ShowSettled, since the checks measure the window as it stands on the screen.
class ScreenFitTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_X();
    if (GetParam()) {
      wm_ = std::make_unique<testing_support::WindowManager>();
      ASSERT_TRUE(wm_->ready()) << "openbox did not start";
    }
    window_ = std::make_unique<QWidget>();
    window_->setObjectName("wnPrueba");
  }
  // The window goes first, while the window manager that may hold it in a frame still runs.
  void TearDown() override {
    window_.reset();
    wm_.reset();
  }
  // The geometry counts from the parent's corner, not the window's, when a parent is given. The
  // caption doubles as the object name, which is how the checks name the control in their
  // findings.
  QPushButton* Button(const char* name, QRect geometry, QWidget* parent = nullptr) {
    auto* b = new QPushButton(name, parent ? parent : window_.get());
    b->setObjectName(name);
    b->setGeometry(geometry);
    return b;
  }
  // Joins the widget's path and its fault with a space, so that a test compares whole findings and
  // their number at once.
  static std::vector<std::string> Names(const std::vector<testing_support::Misfit>& misfits) {
    std::vector<std::string> out;
    for (const auto& m : misfits) out.push_back(m.widget.toStdString() + " " + m.what);
    return out;
  }
  std::unique_ptr<testing_support::WindowManager> wm_;
  std::unique_ptr<QWidget> window_;
};

TEST_P(ScreenFitTest, TheWorkAreaIsTheScreenWithoutPanels) {
  // No panel is started in either run, so openbox alone must not make the work area smaller than
  // the screen.
  EXPECT_EQ(WorkArea(), QGuiApplication::primaryScreen()->geometry());
  EXPECT_EQ(testing_support::ScreenName(), "1024x768");
}

TEST_P(ScreenFitTest, AWindowThatFitsHasNoFault) {
  Button("cmdUno", QRect(10, 10, 120, 30));
  Button("cmdDos", QRect(10, 50, 120, 30));
  window_->resize(300, 200);
  window_->move(100, 100);
  ASSERT_TRUE(ShowSettled(window_.get(), GetParam()));
  EXPECT_EQ(ScreenMisfits(window_.get()), "");
}

TEST_P(ScreenFitTest, AWindowTallerThanTheScreenAndWhatLiesBelowItsEdgeAreNamed) {
  Button("cmdArriba", QRect(10, 10, 120, 30));
  // The button spans 900 to 930 from the window's top, past the 768 rows of the screen wherever a
  // window with its top edge on the screen is put.
  Button("cmdAbajo", QRect(10, 900, 120, 30));
  window_->resize(300, 1000);
  ASSERT_TRUE(ShowSettled(window_.get(), GetParam()));
  const std::string misfits = ScreenMisfits(window_.get());
  // A window manager may shrink or move the window; either way the lower
  // button is out of reach and the upper one is not.
  EXPECT_NE(misfits.find("cmdAbajo"), std::string::npos) << misfits;
  EXPECT_EQ(misfits.find("cmdArriba"), std::string::npos) << misfits;
}

TEST_P(ScreenFitTest, AControlCutByItsFrameIsNamed) {
  auto* frame = new QWidget(window_.get());
  frame->setObjectName("Frame1");
  frame->setGeometry(10, 10, 200, 100);
  Button("cmdDentro", QRect(10, 10, 100, 30), frame);
  // Spans 150 to 250 in a frame 200 wide, so 50 columns are cut. In the window it would end at 260
  // of 300: only the frame cuts it.
  Button("cmdCortado", QRect(150, 10, 100, 30), frame);
  window_->resize(300, 200);
  ASSERT_TRUE(ShowSettled(window_.get(), GetParam()));
  EXPECT_EQ(Names(ControlsOutOfReach(window_.get(), WorkArea())),
            std::vector<std::string>{"Frame1/cmdCortado cut by what holds it"});
}

TEST_P(ScreenFitTest, ControlsOfAScrolledAreaAreReachedByScrolling) {
  auto* area = new QScrollArea(window_.get());
  auto* content = new QWidget;
  content->setObjectName("Contenido");
  content->setFixedSize(400, 2000);
  // Ends at 1930 of the content's 2000 rows: far below what a window 400 high shows, yet within
  // the range of the scroll bar.
  Button("cmdAlFinal", QRect(10, 1900, 120, 30), content);
  area->setWidget(content);
  auto* layout = new QVBoxLayout(window_.get());
  layout->addWidget(area);
  window_->resize(300, 400);
  ASSERT_TRUE(ShowSettled(window_.get(), GetParam()));
  EXPECT_EQ(ScreenMisfits(window_.get()), "");
}

TEST_P(ScreenFitTest, ControlsThatCoverEachOtherAreNamed) {
  Button("cmdUno", QRect(10, 10, 120, 30));
  // Covers columns 100 to 220 and rows 20 to 50, and so shares 30 by 20 pixels with cmdUno (10 to
  // 130, 10 to 40). cmdTres starts at row 60, below both, and must not be named.
  Button("cmdDos", QRect(100, 20, 120, 30));
  Button("cmdTres", QRect(10, 60, 120, 30));
  window_->resize(300, 200);
  ASSERT_TRUE(ShowSettled(window_.get(), GetParam()));
  EXPECT_EQ(Names(OverlappingControls(window_.get())), std::vector<std::string>{"cmdUno & cmdDos overlap"});
}

INSTANTIATE_TEST_SUITE_P(Desktop, ScreenFitTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

}  // namespace
