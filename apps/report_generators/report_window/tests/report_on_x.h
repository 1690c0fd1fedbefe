#pragma once
// The one fixture of a company report program's sweeps through the X
// server (the Alt keys, the keys that only change a modifier or a lock, the
// message boxes giving the keys back, the wheel, typing), without a window
// manager and under openbox, on the Spanish keyboard: the program's window
// as its start-up shows it, and the folder dialog of "&Fichero" over it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/report_generators/report_window/tests/report_window_test_support.h"
#include "test_support/gui/alt_key_sweep.h"
#include "test_support/gui/box_focus_sweep.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/next_modal.h"
#include "test_support/gui/screen_fit.h"
#include "test_support/gui/typing_sweep.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/wheel_over_boxes.h"

template <class Window>
class ReportOnX : public ReportWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  using ReportWindowTest::ReportWindowTest;
  void SetUp() override {
    ReportWindowTest::SetUp();
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    SKIP_WITHOUT_SPANISH_KEYBOARD();
  }
  void TearDown() override {
    window_.reset();
    desktop_.reset();
    ReportWindowTest::TearDown();
  }

  // The window started on a summary list of one service of `company`,
  // shown, settled and holding the keyboard: "" or what went wrong.
  std::string Started(const std::string& company) {
    ServiceRecord s;
    s.Empresa = company;
    s.FinalPrecioTotal = "100";
    Write("Master.lst", SummaryList({s}));
    window_ = std::make_unique<Window>(Prog(""));
    if (!window_->Load()) return "the program did not start";
    if (!testing_support::ShowSettled(window_.get(), GetParam())) return "the window was not shown";
    window_->activateWindow();
    if (!testing_support::WaitFor([&] { return testing_support::HoldsTheKeyboard(window_.get()); }))
      return "the window holds no keyboard";
    return "";
  }

  // What the sweep (by default the Alt key sweep) finds wrong in the
  // started window and in its folder dialog.
  std::string SweepOfStarted(const std::string& company,
                             std::function<std::string(QWidget*)> sweep = nullptr) {
    if (std::string wrong = Started(company); !wrong.empty()) return wrong;
    const bool altKeys = !sweep;
    if (altKeys)
      sweep = [this](QWidget* w) { return testing_support::SweepOnceItHoldsTheKeyboard(w, &keys_); };
    std::string out = sweep(window_.get());
    if (altKeys && keys_.empty()) out += "no Alt key found in the window\n";
    return out + testing_support::SweepNextModal([&] { window_->cmdFichero->click(); }, sweep);
  }

  // "&Diskette" with no diskette in the drive says so: closed by Enter and
  // by a click on its button, the box gives the keys back to the window,
  // and the next Alt key presses the window's own "&Fichero".
  std::string BoxFocusOfStarted(const std::string& company) {
    if (std::string wrong = Started(company); !wrong.empty()) return wrong;
    // The drive's folder is not there: no diskette.
    MapDiskette(Path("sin_diskette"));
    QWidget* w = window_.get();
    return testing_support::SweepBoxFocus({{"the report alt+d", [w] { return w; }, {"alt+d"}, "alt+f"}},
                                          GetParam());
  }

  // The wheel over the started window and its folder dialog: no drop-down
  // list, date or number box may change while another control has the
  // focus.
  void WheelOverEveryWindow(const std::string& company) {
    ASSERT_EQ(Started(company), "");
    const bool managed = GetParam();
    testing_support::SweepCount count;
    EXPECT_EQ(testing_support::SweepShown(window_.get(), managed, count), "");
    std::string inDialog;
    testing_support::SweepCount folders;
    EXPECT_TRUE(testing_support::OnNextModal(
        [&] { window_->cmdFichero->click(); },
        [&](QWidget* d) { inDialog = testing_support::SweepShown(d, managed, folders); }));
    EXPECT_EQ(inDialog, "");
    EXPECT_GE(folders.boxes, 1);  // the folder dialog's "Look in"
  }

  // Typing on both keyboards into every box of the started window and of
  // its folder dialog: each holds what was typed, nothing else changes.
  void TypingIntoEveryWindow(const std::string& company) {
    ASSERT_EQ(Started(company), "");
    for (const testing_support::Keyboard k :
         {testing_support::Keyboard::Spanish, testing_support::Keyboard::Us}) {
      SCOPED_TRACE(testing_support::NameOf(k));
      EXPECT_EQ(testing_support::TypingKeepsWhatWasTyped(window_.get(), k), "");
      EXPECT_EQ(testing_support::TypingKeepsWhatWasTypedInNextModal([&] { window_->cmdFichero->click(); }, k),
                "")
          << "the folder dialog";
    }
  }

  std::vector<std::string> keys_;  // the Alt keys of the window and its dialog
  std::unique_ptr<testing_support::Desktop> desktop_;
  std::unique_ptr<Window> window_;
};
