// An amount box between two other boxes of a window, reached with the
// mouse, with Tab and by the window's own moves, and typed into.
#include "ui_helpers/controls/amount_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

class AmountBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    before_ = new QLineEdit(window_.get());
    amount_ = new QLineEdit("00,00", window_.get());
    amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    plain_ = new QLineEdit("00,00", window_.get());
    for (QLineEdit* e : {before_, amount_, plain_}) layout->addWidget(e);
    ui::SelectsWholeAmount(amount_);
    window_->show();
    QApplication::setActiveWindow(window_.get());
    before_->setFocus();
    QApplication::processEvents();
  }

  // A click at the middle of the box's text, as the user aims at it.
  static void Click(QLineEdit* box) {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    QApplication::processEvents();
  }

  std::unique_ptr<QWidget> window_;
  QLineEdit* before_ = nullptr;
  QLineEdit* amount_ = nullptr;
  QLineEdit* plain_ = nullptr;
};

TEST_F(AmountBoxTest, TypingAfterAClickReplacesTheAmount) {
  Click(amount_);
  ASSERT_EQ(QApplication::focusWidget(), amount_);
  EXPECT_EQ(amount_->selectedText(), "00,00");
  QTest::keyClicks(amount_, "12.5");
  EXPECT_EQ(amount_->text(), "12.5");
  // A box without the behaviour keeps the cursor at the click.
  Click(plain_);
  QTest::keyClicks(plain_, "7");
  EXPECT_NE(plain_->text(), "7");
}

TEST_F(AmountBoxTest, EveryWayOfTakingTheFocusSelectsTheAmount) {
  QTest::keyClick(before_, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), amount_);
  EXPECT_EQ(amount_->selectedText(), "00,00");
  QTest::keyClick(amount_, Qt::Key_Tab);
  QTest::keyClick(plain_, Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), amount_);
  EXPECT_EQ(amount_->selectedText(), "00,00");
  // The window gives it the focus (Enter in the box before, a double click
  // in a list).
  before_->setFocus();
  amount_->setText("018,25");
  amount_->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(amount_->selectedText(), "018,25");
}

TEST_F(AmountBoxTest, AClickIntoTheFocusedBoxPlacesTheCursorToMendTheAmount) {
  Click(amount_);
  ASSERT_TRUE(amount_->hasSelectedText());
  Click(amount_);
  EXPECT_FALSE(amount_->hasSelectedText());
  QTest::keyClicks(amount_, "9");
  EXPECT_EQ(amount_->text().size(), 6);
}

}  // namespace
