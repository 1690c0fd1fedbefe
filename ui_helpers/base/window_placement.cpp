#include "ui_helpers/base/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace ui {

void CentreOverOwner(QWidget* window, QWidget* owner) {
  if (!window || !owner) return;
  QWidget* top = owner->window();
  if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
  QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect over = top->isVisible() ? top->frameGeometry() : area;
  // The window manager draws the same frame around both windows: the
  // owner's tells how much the new window's frame adds.
  const QSize frame = top->isVisible() ? top->frameGeometry().size() - top->size() : QSize(0, 0);
  const QSize outer = window->size() + frame;
  int x = over.x() + (over.width() - outer.width()) / 2;
  int y = over.y() + (over.height() - outer.height()) / 2;
  x = std::max(area.x(), std::min(x, area.x() + area.width() - outer.width()));
  y = std::max(area.y(), std::min(y, area.y() + area.height() - outer.height()));
  window->move(x, y);
}

}  // namespace ui
