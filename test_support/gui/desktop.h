#pragma once
// The two desktops a window test built with SCREENS runs on: the bare X
// server, and the same server under openbox.  The test's bool parameter
// says which; DesktopName names the cases after it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <string>

#include "test_support/gui/screen_fit.h"
#include "test_support/gui/window_manager.h"

// True when no X server could be started for this run (gui_test_main.cpp).
bool XServerMissing();

namespace testing_support {

class Desktop {
 public:
  // Starts openbox when `managed`.
  explicit Desktop(bool managed) : managed_(managed) {
    if (managed_) wm_ = std::make_unique<WindowManager>();
  }
  bool managed() const { return managed_; }
  // The window manager asked for runs (always, without one).
  bool ready() const { return !managed_ || wm_->ready(); }

 private:
  bool managed_;
  std::unique_ptr<WindowManager> wm_;
};

// Shows a top-level window, waits until the X server has it in place and
// gives all that it fails of the screen ("" when it fits).  Its outer
// rectangle goes into the test's record under the window's name.
inline std::string MisfitsOnScreen(QWidget* window, bool managed) {
  if (!ShowSettled(window, managed)) {
    // Which step of the showing did not come: the toolkit's, the server's
    // map, the window manager's frame.
    const auto id = static_cast<x11::Window>(window->winId());
    return "window " + window->objectName().toStdString() + " not shown (visible " +
           std::to_string(window->isVisible()) + ", mapped " + std::to_string(x11::Viewable(id)) +
           ", framed " + std::to_string(OuterWindow(id) != id) + ")\n";
  }
  const QRect outer = OuterRect(window);
  const QString name = window->objectName();
  ::testing::Test::RecordProperty(name.isEmpty() ? window->metaObject()->className() : name.toStdString(),
                                  std::to_string(outer.width()) + "x" + std::to_string(outer.height()) +
                                      " at " + std::to_string(outer.x()) + "," + std::to_string(outer.y()));
  return ScreenMisfits(window);
}

// Waits for the next modal window (a box, a dialog) that opens while it is
// alive, checks it on the screen as MisfitsOnScreen does once it is in
// place, and then closes it as Escape would.
class NextModalOnScreen {
 public:
  explicit NextModalOnScreen(bool managed) : managed_(managed) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(20);
  }
  // What the window failed of the screen ("" when it fitted).
  const std::string& misfits() const { return misfits_; }

 private:
  void Tick() {
    QPointer<QWidget> w = QApplication::activeModalWidget();
    if (!w) return;
    timer_.stop();
    misfits_ = MisfitsOnScreen(w, managed_);
    if (!w) return;
    if (auto* d = qobject_cast<QDialog*>(w.data()))
      d->reject();
    else
      w->close();
  }
  bool managed_;
  QTimer timer_;
  std::string misfits_ = "no modal window opened\n";
};

inline std::string DesktopName(const ::testing::TestParamInfo<bool>& p) {
  return p.param ? "UnderOpenbox" : "WithoutWindowManager";
}

}  // namespace testing_support

// The first lines of SetUp of a test with the desktop as its parameter.
#define START_DESKTOP(desktop)                                      \
  if (XServerMissing()) GTEST_SKIP() << "Xvfb is not installed";    \
  desktop = std::make_unique<testing_support::Desktop>(GetParam()); \
  ASSERT_TRUE(desktop->ready()) << "openbox did not start"
