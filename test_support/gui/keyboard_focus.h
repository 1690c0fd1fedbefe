#pragma once
// A control given the keyboard on the offscreen platform, as a click would
// give it: its window shown and active, the focus on the control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

namespace testing_support {

inline void FocusShown(QWidget* w) {
  w->window()->show();
  QApplication::setActiveWindow(w->window());
  w->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), w);
}

}  // namespace testing_support
