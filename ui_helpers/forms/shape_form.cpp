// Window shapes, staying on top, the caption's alert, dragging by the body
// and a window kept beside another.
#include <QApplication>
#include <QPainterPath>
#include <QWindow>
#include <cmath>

#include "ui_helpers/forms/adds_form.h"
#include "ui_helpers/forms/adds_shape.h"
#include "ui_helpers/forms/form.h"

namespace {

int R(double v) { return static_cast<int>(std::nearbyint(v)); }

// A rounded rectangle as the platform makes one: right and bottom edges
// excluded, the corner ellipse w x h.
QRegion RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
  if (x2 <= x1 || y2 <= y1) return {};
  QPainterPath path;
  path.addRoundedRect(QRectF(x1, y1, x2 - x1, y2 - y1), w / 2.0, h / 2.0);
  return QRegion(path.toFillPolygon().toPolygon()).intersected(QRect(x1, y1, x2 - x1, y2 - y1));
}

// The shapes are given from the window's outer corner; the mask is in its
// client area.
void SetOuterMask(QWidget* w, const QRegion& outer) {
  QPoint offset(0, 0);
  if (w->isWindow()) offset = w->geometry().topLeft() - w->frameGeometry().topLeft();
  w->setMask(outer.translated(-offset));
}

}  // namespace

AddsShape::AddsShape() = default;
AddsShape::~AddsShape() {
  // The shared instance may outlive the application object, and a window
  // cannot be destroyed without it.
  if (!QCoreApplication::instance()) (void)desktopPicture_.release();
}

void AddsShape::Form_VentanaOnTop(QWidget* slVentana, bool slStatus) {
  if (!slVentana) return;
  QWidget* w = slVentana->window();
  if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == slStatus) return;
  const QRect g = w->geometry();
  const bool visible = w->isVisible();
  w->setWindowFlag(Qt::WindowStaysOnTopHint, slStatus);
  w->setGeometry(g);
  if (visible) w->show();
}

void AddsShape::Form_VentanaSystemModal(QWidget*, bool) {}

void AddsShape::Form_Redondeado(QWidget* f, double cx, double cy) {
  const double tx = ui::TwipsPerPixelX(), ty = ui::TwipsPerPixelY();
  SetOuterMask(f, RoundRect(2, 2, R(ui::FormWidth(f) / tx - 2), R(ui::FormHeight(f) / ty - 2), R(cx * tx),
                            R(cy * ty)));
}

void AddsShape::Form_ParteTransparente(QWidget* frm, double wTop, double wLeft, double wHeight, double wWidth,
                                       double wCx, double wCy, double cTop, double cLeft, double cHeight,
                                       double cWidth, double cCx, double cCy) {
  const double tx = ui::TwipsPerPixelX(), ty = ui::TwipsPerPixelY();
  auto rect = [&](double top, double left, double height, double width, double cx, double cy) {
    return RoundRect(R(left / tx), R(top / ty), R((left + width) / tx), R((top + height) / ty), R(cx * tx),
                     R(cy * ty));
  };
  SetOuterMask(
      frm, rect(wTop, wLeft, wHeight, wWidth, wCx, wCy).xored(rect(cTop, cLeft, cHeight, cWidth, cCx, cCy)));
}

bool AddsShape::Form_CaptionFlashed(QWidget* InForm) {
  return InForm && InForm->window()->property("ostrevoCaptionFlashed").toBool();
}

void AddsShape::Form_FlashCaptionBar(QWidget* InForm, std::optional<bool> state) {
  if (!InForm) return;
  QWidget* w = InForm->window();
  const bool flashed = state ? *state : !Form_CaptionFlashed(w);
  w->setProperty("ostrevoCaptionFlashed", flashed);
  // The window manager shows the alert until the window is next activated.
  if (flashed && qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::alert(w, 0);
}

void AddsShape::Form_MoveWithMouse(QWidget* Form) {
  if (!Form) return;
  if (QWindow* h = Form->window()->windowHandle()) h->startSystemMove();
}

void AddsShape::Form_FitToPicture(QWidget* Form, QLabel* PictureBox, int32_t TransparentColor, double) {
  const QImage img = PictureBox->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb clear = ui::FromColorValue(TransparentColor).rgb() & 0xFFFFFF;
  // Where the picture's pixels lie in the window's client area.
  const QPoint at = PictureBox->mapTo(Form->window(), PictureBox->contentsRect().topLeft());
  QRegion shape;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    int x = 0;
    while (x < img.width()) {
      while (x < img.width() && (row[x] & 0xFFFFFF) == clear) ++x;
      const int start = x;
      while (x < img.width() && (row[x] & 0xFFFFFF) != clear) ++x;
      if (x > start) shape += QRect(at.x() + start, at.y() + y, x - start, 1);
    }
  }
  // An empty region would lift the mask: a window with no pixel left shows
  // nothing at all.
  Form->window()->setMask(shape.isEmpty() ? QRegion(-1, -1, 1, 1) : shape);
}

void AddsShape::Form_StickToAnother(QWidget* base, QWidget* sat) {
  const Qt::WindowStates st = base->windowState();
  if (st & Qt::WindowMaximized) return;
  if (st & Qt::WindowMinimized) {
    if (!(sat->windowState() & Qt::WindowMinimized)) sat->showMinimized();
    return;
  }
  if (st & Qt::WindowFullScreen) return;
  if (sat->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
    sat->showNormal();
  const double bl = ui::FormLeft(base), bt = ui::FormTop(base), bw = ui::FormWidth(base),
               bh = ui::FormHeight(base);
  const double sw = ui::FormWidth(sat), sh = ui::FormHeight(sat);
  auto edge = [](int n) {
    return static_cast<double>(AddsForms::Win_AreaLibrePantalla(true, n).value_or(0));
  };
  auto put = [&](double l, double t) {
    ui::SetFormLeft(sat, l);
    ui::SetFormTop(sat, t);
  };
  if (bl + bw + sw <= edge(2)) {
    put(bl + bw, bt);
  } else if (bl - sw >= edge(0)) {
    put(bl - sw, bt);
  } else if (bt + bh + sh <= edge(3)) {
    put(bl, bt + bh);
  } else if (bt - sh >= edge(1)) {
    put(bl, bt - sh);
  }
}
