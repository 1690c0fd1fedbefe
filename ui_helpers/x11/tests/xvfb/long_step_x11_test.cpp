// The guard of long steps on a real X server, without a window manager and
// under openbox: keys typed and clicks made through the X server (xdotool),
// and the request to close the window (WM_DELETE_WINDOW, as the title
// bar's close button sends it), that reach the program while a step serves
// its events are dropped; the window stays open.  After the step the same
// input is served, and nothing of what was dropped comes late.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "test_support/gui/wait.h"
#include "test_support/gui/window_manager.h"
#include "test_support/gui/xvfb_server.h"
#include "ui_helpers/base/long_step.h"
#include "ui_helpers/x11/x11_windows.h"
#include "x11_support.h"

namespace {

using testing_support::RunTool;
using testing_support::WaitFor;

// Serves the events for a while, as a step between its reads does.
void ServeFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ::usleep(10000);
  }
}

// Counts the input that reaches the program, before any window sees it.
class Arrivals : public QObject {
 public:
  int keys = 0, clicks = 0, closes = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++keys;
    if (e->type() == QEvent::MouseButtonPress) ++clicks;
    if (e->type() == QEvent::Close && o->isWidgetType()) ++closes;
    return false;
  }
};

class LongStepX11 : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_X();
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    if (GetParam()) {
      wm_ = std::make_unique<testing_support::WindowManager>();
      ASSERT_TRUE(wm_->ready()) << "openbox did not start";
    }
    auto* l = new QVBoxLayout(&form_);
    edit_ = new QLineEdit(&form_);
    button_ = new QPushButton("Buscar", &form_);
    l->addWidget(edit_);
    l->addWidget(button_);
    QObject::connect(button_, &QPushButton::clicked, [this] { ++clicks_; });
    form_.resize(320, 160);
    form_.move(100, 100);
    form_.show();
    form_.activateWindow();
    edit_->setFocus();
    ASSERT_TRUE(WaitFor([&] { return form_.isActiveWindow() && edit_->hasFocus(); }));
  }
  void TearDown() override {
    form_.hide();
    wm_.reset();
  }

  static void Type(const std::string& text) {
    ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "20", text}), 0);
  }
  void Click() {
    const QPoint c = button_->mapToGlobal(button_->rect().center());
    // Without --sync, which waits for a move that does not come when the
    // pointer is there already.
    ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(c.x()), std::to_string(c.y()), "click", "1"}),
              0);
  }
  void CloseRequest() {
    ASSERT_TRUE(x11::PostClose(static_cast<x11::Window>(form_.winId())));
    x11::Sync();
  }

  std::unique_ptr<testing_support::WindowManager> wm_;
  QWidget form_;
  QLineEdit* edit_ = nullptr;
  QPushButton* button_ = nullptr;
  int clicks_ = 0;
};

TEST_P(LongStepX11, KeysClicksAndCloseRequestsDuringAStepAreDropped) {
  Arrivals arrivals;
  {
    ui::LongStep step;
    // Installed after the step's guard, so it sees the input first.
    qApp->installEventFilter(&arrivals);
    Type("abc");
    Click();
    CloseRequest();
    ASSERT_TRUE(WaitFor([&] { return arrivals.keys >= 3 && arrivals.clicks >= 1 && arrivals.closes >= 1; }))
        << arrivals.keys << " " << arrivals.clicks << " " << arrivals.closes;
    ServeFor(200);
    qApp->removeEventFilter(&arrivals);
    EXPECT_EQ(edit_->text(), "");
    EXPECT_EQ(clicks_, 0);
    EXPECT_TRUE(form_.isVisible());
  }
  ServeFor(300);
  EXPECT_EQ(edit_->text(), "");
  EXPECT_EQ(clicks_, 0);
  EXPECT_TRUE(form_.isVisible());

  // Served once the step is over.
  edit_->setFocus();
  Type("abc");
  EXPECT_TRUE(WaitFor([&] { return edit_->text() == "abc"; }, 5000)) << edit_->text().toStdString();
  Click();
  EXPECT_TRUE(WaitFor([&] { return clicks_ == 1; }, 5000));
  CloseRequest();
  EXPECT_TRUE(WaitFor([&] { return !form_.isVisible(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Desktop, LongStepX11, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

}  // namespace
