#include "ui_helpers/base/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace ui {
namespace {

QSize FrameOf(const QWidget* window) { return window->frameGeometry().size() - window->size(); }

void FitIntoWorkArea(QWidget* window) {
  const QRect area = WorkAreaOf(window);
  if (area.isEmpty()) return;
  const QSize frame = FrameOf(window);
  const QSize size = window->size().boundedTo(area.size() - frame).expandedTo(window->minimumSize());
  if (size != window->size()) window->resize(size);
  const QRect outer(window->frameGeometry().topLeft(), size + frame);
  const int x = std::max(area.left(), std::min(outer.x(), area.x() + area.width() - outer.width()));
  const int y = std::max(area.top(), std::min(outer.y(), area.y() + area.height() - outer.height()));
  if (QPoint(x, y) != outer.topLeft()) window->move(x, y);
}

// Fits its window again once a window manager has framed it.  A frame
// that changes later (the manager draws another around a maximised window,
// and the old one again when it is restored) is the manager's own doing:
// in the middle of that change the window's place and size are still the
// other state's, and fitting them would undo the manager's restore.
class FrameWatch : public QObject {
 public:
  explicit FrameWatch(QWidget* window) : QObject(window), window_(window), frame_(FrameOf(window)) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == window_ &&
        (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show)) {
      const QSize frame = FrameOf(window_);
      if (frame != frame_) {
        const bool framed =
            frame_.isNull() && !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
        frame_ = frame;
        if (framed) FitIntoWorkArea(window_);
      }
    }
    return false;
  }

 private:
  QWidget* window_;
  QSize frame_;
};

}  // namespace

QRect WorkAreaOf(const QWidget* window) {
  QScreen* screen = window && window->isVisible() ? window->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void KeepInsideWorkArea(QWidget* window) {
  if (!window || !window->isWindow()) return;
  FitIntoWorkArea(window);
  for (QObject* child : window->children())
    if (dynamic_cast<FrameWatch*>(child)) return;
  new FrameWatch(window);
}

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
