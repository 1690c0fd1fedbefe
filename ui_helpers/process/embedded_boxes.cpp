#include "ui_helpers/process/embedded_boxes.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <optional>

#include "ui_helpers/input_rules/app_event_filter.h"
#include "ui_helpers/x11/x11_windows.h"

namespace ui {
namespace {

// How long a box shown before its owner was taken in looks for the window
// that takes it: as long as the company window looks for a started
// program's window.
constexpr int kWatchMs = 10000;
constexpr int kWatchEveryMs = 100;

// The window that owns the box: its parent's window, else the program's
// first shown main window.
QWidget* OwnerOf(QDialog* box) {
  if (QWidget* p = box->parentWidget()) return p->window();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != box && w->isVisible() && !qobject_cast<QDialog*>(w) && w->windowType() == Qt::Window) return w;
  return nullptr;
}

// The top-level window of another program that holds the owner, as the X
// server has it; none while the owner is a top-level window of its own
// (on the desktop, or under a window manager's frame).
std::optional<x11::Rect> HostOf(QWidget* owner) {
  if (!owner || !owner->windowHandle() || !owner->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  const auto own = static_cast<x11::Window>(owner->winId());
  const x11::Window root = x11::Root();
  x11::Window parent = x11::Parent(own);
  if (!parent || parent == root || x11::Managed(own)) return std::nullopt;
  x11::Window top = own;
  while (parent && parent != root) {
    top = parent;
    parent = x11::Parent(top);
  }
  if (!parent) return std::nullopt;
  return x11::Geometry(top);
}

void CentreOver(QDialog* box, const x11::Rect& host) {
  const QSize size = box->frameGeometry().size();
  QPoint at(host.x + (host.width - size.width()) / 2, host.y + (host.height - size.height()) / 2);
  QScreen* screen = QGuiApplication::screenAt(QPoint(host.x + host.width / 2, host.y + host.height / 2));
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect work = screen->availableGeometry();
    at.setX(std::max(work.left(), std::min(at.x(), work.right() + 1 - size.width())));
    at.setY(std::max(work.top(), std::min(at.y(), work.bottom() + 1 - size.height())));
  }
  box->move(at);
}

class EmbeddedBoxes : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show && e->type() != QEvent::Resize) return false;
    auto* box = qobject_cast<QDialog*>(o);
    if (!box || !box->isWindow()) return false;
    if (e->type() == QEvent::Show) {
      Showing(box);
    } else if (box->property(kShowing).toBool()) {
      // A message box takes its size while it is being shown.
      if (const auto host = HostOf(OwnerOf(box))) CentreOver(box, *host);
    }
    return false;
  }

 private:
  static constexpr const char* kShowing = "ostrevoBoxShowing";

  void Showing(QDialog* box) {
    if (const auto host = HostOf(OwnerOf(box))) {
      CentreOver(box, *host);
      box->setProperty(kShowing, true);
      QTimer::singleShot(0, box, [box] { box->setProperty(kShowing, QVariant()); });
      return;
    }
    // Its owner may be taken in a moment later.
    auto* watch = new QTimer(box);
    watch->setInterval(kWatchEveryMs);
    auto waited = std::make_shared<int>(0);
    connect(watch, &QTimer::timeout, box, [watch, waited, box] {
      *waited += kWatchEveryMs;
      const auto host = box->isVisible() ? HostOf(OwnerOf(box)) : std::nullopt;
      if (host) CentreOver(box, *host);
      if (host || !box->isVisible() || *waited >= kWatchMs) watch->deleteLater();
    });
    watch->start();
  }
};

}  // namespace

void CentreEmbeddedBoxes() {
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11::Available()) return;
  InstallApplicationFilter<EmbeddedBoxes>();
}

}  // namespace ui
