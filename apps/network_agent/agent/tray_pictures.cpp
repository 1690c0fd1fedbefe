// Drawing of the tray pictures.
#include "apps/network_agent/agent/tray_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Every measure is a fraction of the side s, so the picture scales: at 32 pixels the outline is 1
// pixel wide. The pins come first because the body, starting at 0.28, covers their lower ends at
// 0.30.
void Plug(QPainter& p, double s) {
  p.setPen(QPen(QColor(60, 60, 60), s / 32));
  p.setBrush(QColor(240, 200, 40));
  p.drawRect(QRectF(s * 0.34, s * 0.06, s * 0.08, s * 0.24));
  p.drawRect(QRectF(s * 0.58, s * 0.06, s * 0.08, s * 0.24));
  p.setBrush(QColor(150, 150, 150));
  p.drawRoundedRect(QRectF(s * 0.22, s * 0.28, s * 0.56, s * 0.36), s * 0.08, s * 0.08);
  p.drawRect(QRectF(s * 0.44, s * 0.64, s * 0.12, s * 0.30));
}

// The lines go first so that the boxes hide their ends: the top box spans 0.06 to 0.32 in height
// and covers the joint at 0.28.
void Network(QPainter& p, double s) {
  p.setPen(QPen(QColor(20, 40, 120), s / 20));
  p.drawLine(QPointF(s * 0.5, s * 0.28), QPointF(s * 0.2, s * 0.72));
  p.drawLine(QPointF(s * 0.5, s * 0.28), QPointF(s * 0.8, s * 0.72));
  p.drawLine(QPointF(s * 0.2, s * 0.72), QPointF(s * 0.8, s * 0.72));
  p.setPen(QPen(QColor(20, 40, 120), s / 32));
  p.setBrush(QColor(40, 110, 220));
  const double b = s * 0.26;
  p.drawRect(QRectF(s * 0.5 - b / 2, s * 0.06, b, b));
  p.drawRect(QRectF(s * 0.04, s * 0.62, b, b));
  p.drawRect(QRectF(s * 0.70, s * 0.62, b, b));
}

// The ribbons are mirror images, each x on the right being 1 minus its twin on the left (0.32 and
// 0.68). They are drawn before the disc, which hides their upper ends.
void Rosette(QPainter& p, double s) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(170, 20, 30));
  QPolygonF left, right;
  left << QPointF(s * 0.32, s * 0.5) << QPointF(s * 0.46, s * 0.56) << QPointF(s * 0.34, s * 0.98)
       << QPointF(s * 0.26, s * 0.86) << QPointF(s * 0.14, s * 0.90);
  right << QPointF(s * 0.68, s * 0.5) << QPointF(s * 0.54, s * 0.56) << QPointF(s * 0.66, s * 0.98)
        << QPointF(s * 0.74, s * 0.86) << QPointF(s * 0.86, s * 0.90);
  p.drawPolygon(left);
  p.drawPolygon(right);
  p.setBrush(QColor(220, 30, 40));
  p.setPen(QPen(QColor(120, 10, 20), s / 32));
  p.drawEllipse(QPointF(s * 0.5, s * 0.38), s * 0.32, s * 0.32);
  p.setBrush(QColor(245, 90, 90));
  p.drawEllipse(QPointF(s * 0.5, s * 0.38), s * 0.18, s * 0.18);
}

void Cross(QPainter& p, double s) {
  p.setPen(QPen(QColor(230, 0, 0), s / 8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(s * 0.12, s * 0.12), QPointF(s * 0.88, s * 0.88));
  p.drawLine(QPointF(s * 0.88, s * 0.12), QPointF(s * 0.12, s * 0.88));
}

void Check(QPainter& p, double s) {
  p.setPen(QPen(QColor(0, 170, 0), s / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath path;
  path.moveTo(s * 0.30, s * 0.38);
  path.lineTo(s * 0.46, s * 0.54);
  path.lineTo(s * 0.76, s * 0.20);
  // drawPath fills an open path as if it were closed, so the brush left by Rosette would paint a
  // red triangle inside the tick.
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

}  // namespace

// Any index outside 0 to 3 gives the rosette, and only 5 adds the tick.
QPixmap DrawTrayPicture(int index, int size) {
  QPixmap pm(size, size);
  // A new pixmap's contents are undefined until filled; transparency also lets the tray's
  // background show around the drawing.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  switch (index) {
    case 0:
    case 1:
      Plug(p, s);
      break;
    case 2:
    case 3:
      Network(p, s);
      break;
    default:
      Rosette(p, s);
      break;
  }
  // The marks come after the switch so that they lie on top of the base picture.
  if (index == 1 || index == 3) Cross(p, s);
  if (index == 5) Check(p, s);
  // Painting has to end before the pixmap is handed over, while the painter's device still exists.
  p.end();
  return pm;
}
