// Where a secondary window opens on the offscreen platform's screen:
// centred over its owner, and pushed back inside the screen where the
// owner hangs over an edge.
#include "ui_helpers/base/window_placement.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

TEST(WindowPlacement, CentredOverTheOwnerAndWholeOnTheScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  enum Where { Centred, TopLeft, BottomRight };
  const struct {
    QRect owner;
    Where where;
  } cases[] = {
      {QRect(area.x() + 100, area.y() + 100, 400, 300), Centred},
      // Hanging over a corner of the screen: the window keeps to the screen.
      {QRect(area.x() - 350, area.y() - 280, 400, 300), TopLeft},
      {QRect(area.right() - 50, area.bottom() - 20, 400, 300), BottomRight},
  };
  for (const auto& c : cases) {
    QWidget owner;
    owner.setGeometry(c.owner);
    owner.show();
    QWidget window(&owner, Qt::Tool);
    window.resize(200, 100);
    ui::CentreOverOwner(&window, &owner);
    window.show();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << c.owner.x() << "," << c.owner.y();
    switch (c.where) {
      case Centred:
        EXPECT_LE((frame.center() - owner.frameGeometry().center()).manhattanLength(), 1);
        break;
      case TopLeft:
        EXPECT_EQ(frame.topLeft(), area.topLeft());
        break;
      case BottomRight:
        EXPECT_EQ(frame.bottomRight(), area.bottomRight());
        break;
    }
  }
}

TEST(WindowPlacement, KeptInsideTheWorkAreaAndMadeSmallerWhereLarger) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  enum Where { Kept, BottomRight, TopLeft, Whole };
  const struct {
    QRect asked;
    Where where;
  } cases[] = {
      {QRect(area.x() + 10, area.y() + 20, 200, 100), Kept},
      {QRect(area.right() - 50, area.bottom() - 20, 200, 100), BottomRight},
      {QRect(area.x() - 300, area.y() - 200, 200, 100), TopLeft},
      {QRect(area.x() + 40, area.y() + 30, area.width() + 300, area.height() + 200), Whole},
  };
  for (const auto& c : cases) {
    QWidget window;
    window.resize(c.asked.size());
    window.move(c.asked.topLeft());
    ui::KeepInsideWorkArea(&window);
    window.show();
    // The frame, which the platform adds once the window is shown, too.
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << c.asked.x() << "," << c.asked.y();
    switch (c.where) {
      case Kept:
        EXPECT_EQ(frame.topLeft(), c.asked.topLeft());
        EXPECT_EQ(window.size(), c.asked.size());
        break;
      case BottomRight:
        EXPECT_EQ(frame.bottomRight(), area.bottomRight());
        EXPECT_EQ(window.size(), c.asked.size());
        break;
      case TopLeft:
        EXPECT_EQ(frame.topLeft(), area.topLeft());
        break;
      case Whole:
        EXPECT_EQ(frame, area);
        break;
    }
    // Once placed, a move by the user is the user's.
    window.move(area.x() - 30, area.y());
    EXPECT_EQ(window.frameGeometry().x(), area.x() - 30);
  }
}
