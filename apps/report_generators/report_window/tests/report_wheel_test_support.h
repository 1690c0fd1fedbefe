#pragma once
// The wheel swept over a company report program's windows through the X
// server (built with SCREENS): the window as its start-up shows it and the
// folder dialog of "&Fichero".  No drop-down list, date or number box may
// change while another control has the focus.
#include <gtest/gtest.h>

#include <string>

#include "apps/report_generators/report_window/tests/report_screen_test_support.h"
#include "test_support/gui/wheel_over_boxes.h"

template <class Window>
class ReportWheelTest : public ReportScreenTest<Window> {
 protected:
  using ReportScreenTest<Window>::ReportScreenTest;
  void SetUp() override {
    ReportScreenTest<Window>::SetUp();
    if (this->IsSkipped()) return;
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
  }

  // The program started on a list of `company` and each of its windows
  // swept.
  void SweepEveryWindow(const std::string& company) {
    ASSERT_NE(this->StartedMisfits(company), "the program did not start");
    const bool managed = this->GetParam();
    testing_support::SweepCount count;
    EXPECT_EQ(testing_support::SweepShown(this->window_.get(), managed, count), "");
    std::string inDialog;
    testing_support::SweepCount folders;
    EXPECT_TRUE(testing_support::OnNextModal(
        [&] { this->window_->cmdFichero->click(); },
        [&](QWidget* d) { inDialog = testing_support::SweepShown(d, managed, folders); }));
    EXPECT_EQ(inDialog, "");
    EXPECT_GE(folders.boxes, 1);  // the folder dialog's "Look in"
  }
};
