// The focus mark with no key pressed, on the offscreen platform: a window
// that starts on a button, the focus moved by a click and by the program,
// and the window shown again.  Each control's look with the focus differs
// from its look without it.
#include "ui_helpers/input_rules/focus_mark.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

namespace {

class FocusMarkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::UseFocusMarkAlways(); }

  static QImage Look(QWidget* w) {
    QApplication::processEvents();
    return w->grab().toImage();
  }

  static void ShowActive(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window);
  }
};

TEST_F(FocusMarkTest, TheFocusedControlShowsItsMarkWithoutAnyKey) {
  QWidget window;
  window.resize(300, 160);
  auto* first = new QPushButton("&Diskette", &window);
  first->setGeometry(10, 10, 100, 30);
  auto* list = new QComboBox(&window);
  list->addItems({"Ruta", "Grua"});
  list->setGeometry(10, 50, 140, 30);
  auto* last = new QPushButton("&Salir", &window);
  last->setGeometry(10, 90, 100, 30);
  // Each control as it looks without the focus.
  const QImage firstAtRest = Look(first), listAtRest = Look(list), lastAtRest = Look(last);

  ShowActive(&window);
  ASSERT_EQ(QApplication::focusWidget(), first);
  EXPECT_TRUE(Look(first) != firstAtRest) << "the window's first button";

  QTest::mouseClick(last, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), last);
  EXPECT_TRUE(Look(last) != lastAtRest) << "a button clicked";
  EXPECT_TRUE(Look(first) == firstAtRest) << "the button the click left";

  list->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), list);
  EXPECT_TRUE(Look(list) != listAtRest) << "a list given the focus by the program";
  EXPECT_TRUE(Look(last) == lastAtRest) << "the button the list took the focus from";

  window.hide();
  ShowActive(&window);
  ASSERT_EQ(QApplication::focusWidget(), list);
  EXPECT_TRUE(Look(list) != listAtRest) << "the window shown again";
}

}  // namespace
