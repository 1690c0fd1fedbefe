// The window tests' check of the next modal box, on a real X server with
// and without openbox: the box is checked once it is in place and closed
// as Escape would close it.
#include "test_support/gui/desktop.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>

#include "x11_support.h"

namespace {

using testing_support::NextModalOnScreen;

class NextModalTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { START_DESKTOP(desktop_); }
  std::unique_ptr<testing_support::Desktop> desktop_;
};

TEST_P(NextModalTest, TheBoxIsCheckedAndClosedAndItsFaultsNamed) {
  QDialog box;
  box.setObjectName("dlgPrueba");
  box.resize(200, 100);
  auto* cut = new QPushButton("Cortado", &box);
  cut->setObjectName("cmdCortado");
  cut->setGeometry(150, 10, 100, 30);
  NextModalOnScreen next(GetParam());
  EXPECT_EQ(box.exec(), QDialog::Rejected);
  EXPECT_EQ(next.misfits().find("cmdCortado \"\": cut by what holds it"), 0u) << next.misfits();
}

INSTANTIATE_TEST_SUITE_P(Desktop, NextModalTest, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
