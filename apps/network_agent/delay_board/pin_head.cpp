#include "apps/network_agent/delay_board/pin_head.h"

#include <QEvent>
#include <QPainter>

namespace TopMost {

ctlPinHead::ctlPinHead(QWidget* parent) : QToolButton(parent) {
  setCheckable(true);
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  setToolTip(QString());
  connect(this, &QToolButton::toggled, this, [this](bool on) { ApplyToWindow(on); });
}

void ctlPinHead::SetPinned(bool pinned) {
  if (isChecked() != pinned) {
    setChecked(pinned);  // toggled() applies it
  } else {
    ApplyToWindow(pinned);
  }
}

void ctlPinHead::Activate() {
  QWidget* w = window();
  if (!w || w == this) return;
  w->raise();
  w->activateWindow();
}

void ctlPinHead::ApplyToWindow(bool pinned) {
  QWidget* w = window();
  if (!w || w == this) return;
  if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == pinned) return;
  // A hidden window gets the change when it is shown: changing the flags
  // makes a new native window, and a hidden one would report its place
  // with the old frame's margins until then.
  if (!w->isVisible()) {
    if (!watching_) {
      w->installEventFilter(this);
      watching_ = true;
    }
    return;
  }
  const QPoint at = w->pos();
  w->setWindowFlag(Qt::WindowStaysOnTopHint, pinned);
  w->show();  // changing the flags hid it
  w->move(at);
}

bool ctlPinHead::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window() && event->type() == QEvent::Show)
    QMetaObject::invokeMethod(
        this, [this] { ApplyToWindow(isChecked()); }, Qt::QueuedConnection);
  return false;
}

void ctlPinHead::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double s = std::min(r.width(), r.height());
  const QPointF c = r.center();
  if (isChecked()) {
    // Seen from above: the head pressed into the board.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(c, s * 0.35, s * 0.35);
    p.setBrush(Qt::white);
    p.drawEllipse(c + QPointF(-s * 0.1, -s * 0.1), s * 0.08, s * 0.08);
  } else {
    // Lying on its side: needle to the lower left, head to the upper right.
    p.setPen(QPen(Qt::darkGray, std::max(1.0, s * 0.08)));
    p.drawLine(c + QPointF(-s * 0.4, s * 0.4), c + QPointF(0, 0));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(c + QPointF(s * 0.15, -s * 0.15), s * 0.25, s * 0.25);
  }
}

}  // namespace TopMost
