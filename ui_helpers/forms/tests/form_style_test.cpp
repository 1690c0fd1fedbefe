// The programs' frame style on the offscreen platform: a list and a text
// area, read-only and empty ones too, draw a mark of the focus on their
// frame, which they would otherwise not show at all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <memory>

#include "test_support/gui/wait.h"
#include "ui_helpers/forms/form.h"

namespace {

using testing_support::WaitFor;

class FormStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = QApplication::font();
    style_ = QApplication::style()->name();
    ui::UseFormFont();
  }
  // The other tests of the program keep the desktop's font and style.
  void TearDown() override {
    QApplication::setStyle(QStyleFactory::create(style_));
    QApplication::setFont(font_);
  }
  QFont font_;
  QString style_;
};

TEST_F(FormStyleTest, AListAndATextAreaShowTheFocusOnTheirFrame) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* other = new QLineEdit(&form);
  auto* emptyList = new QListWidget(&form);
  auto* list = new QListWidget(&form);
  list->addItem("Grua 01");
  auto* locked = new QPlainTextEdit("No arranca", &form);
  locked->setReadOnly(true);
  auto* text = new QPlainTextEdit(&form);
  for (QWidget* w : {static_cast<QWidget*>(other), static_cast<QWidget*>(emptyList),
                     static_cast<QWidget*>(list), static_cast<QWidget*>(locked), static_cast<QWidget*>(text)})
    layout->addWidget(w);
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(WaitFor([&] { return form.isActiveWindow(); }));
  for (QWidget* w : {static_cast<QWidget*>(emptyList), static_cast<QWidget*>(list),
                     static_cast<QWidget*>(locked), static_cast<QWidget*>(text)}) {
    other->setFocus();
    ASSERT_TRUE(WaitFor([&] { return other->hasFocus(); }));
    const QImage without = w->grab().toImage();
    w->setFocus();
    ASSERT_TRUE(WaitFor([&] { return w->hasFocus(); }));
    const QImage with = w->grab().toImage();
    // The frame's left edge, clear of a caret and of the items.
    EXPECT_NE(with.pixel(0, w->height() / 2), without.pixel(0, w->height() / 2))
        << w->metaObject()->className();
    EXPECT_EQ(with.pixelColor(0, w->height() / 2), w->palette().color(QPalette::Highlight))
        << w->metaObject()->className();
  }
}

}  // namespace
