// Drawing on a window's own image, and pictures shown on the desktop.
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/base/adds_error.h"
#include "core/base/event_pump.h"
#include "ui_helpers/forms/adds_shape.h"

namespace ui {

// Draws gradients, bevel lines and marks into an image the widget keeps, and shows pictures or
// growing outlines in frameless windows over the desktop. The drawing methods hand a painting
// function to Draw, which fetches the widget's image through ui::FormCanvas, fits it to the
// widget's size and stores it back, so successive drawings add up. Win_DrawInDesktop needs a box
// from Win_DrawInDesktop_Init first and reuses one window, while Form_Explode makes a window that
// is deleted by a timer.
QColor FromColorValue(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QImage FormCanvas(QWidget* w) {
  if (!w) return {};
  if (auto* l = qobject_cast<QLabel*>(w)) return l->pixmap().toImage();
  return w->property("ostrevoCanvas").value<QImage>();
}

}  // namespace ui

namespace {

// Runs `draw` on the widget's image and keeps the result: a label's
// picture, or another widget's background.
template <class F>
void Draw(QWidget* w, F draw) {
  QImage img = ui::FormCanvas(w).convertToFormat(QImage::Format_ARGB32);
  const QSize size = w->size().expandedTo(QSize(1, 1));
  // A first drawing or a resized widget gets a new image: background colour where nothing was
  // drawn, the old image at the top left, cut off if the widget shrank.
  if (img.size() != size) {
    QImage grown(size, QImage::Format_ARGB32);
    grown.fill(w->palette().color(w->backgroundRole()));
    QPainter(&grown).drawImage(0, 0, img);
    img = grown;
  }
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p, img.width(), img.height());
  }
  if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setPixmap(QPixmap::fromImage(img));
    return;
  }
  // The property is what FormCanvas reads next time; the palette brush is what the user sees, and
  // autoFillBackground makes Qt paint it.
  w->setProperty("ostrevoCanvas", img);
  QPalette pal = w->palette();
  pal.setBrush(w->backgroundRole(), QBrush(img));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
  w->update();
}

// A line as the platform draws it: the last point is left out.
void Line(QPainter& p, int x1, int y1, int x2, int y2) {
  // A line from (0,0) to (0,10) ends at y 9. With equal ends nothing is drawn, which is how
  // Form_DrawBevelLines leaves an unknown side blank.
  if (x1 == x2 && y1 == y2) return;
  const int sx = (x2 > x1) - (x2 < x1), sy = (y2 > y1) - (y2 < y1);
  p.drawLine(x1, y1, x2 - sx, y2 - sy);
}

// A frameless window above the others that takes no input.
std::unique_ptr<QLabel> DesktopWindow(const char* name) {
  auto w = std::make_unique<QLabel>();
  w->setObjectName(name);
  w->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                    Qt::WindowDoesNotAcceptFocus);
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  w->setContentsMargins(0, 0, 0, 0);
  return w;
}

}  // namespace

// Fills 256 bands from full intensity at the top to black at the bottom; pColor picks the channels
// that fade, and values outside 0 to 6 give solid black.
void AddsShape::Form_Dither(QWidget* vForm, int32_t pColor) {
  Draw(vForm, [&](QPainter& p, int w, int h) {
    for (int i = 0; i < 256; ++i) {
      const int v = 255 - i;
      int r = 0, g = 0, b = 0;
      switch (pColor) {
        case 0:
          r = g = b = v;
          break;
        case 1:
          r = g = v;
          break;
        case 2:
          r = v;
          break;
        case 3:
          g = v;
          break;
        case 4:
          b = v;
          break;
        case 5:
          g = b = v;
          break;
        case 6:
          r = b = v;
          break;
        default:
          break;
      }
      // Heights under 256 make several bands share a row, and the last one wins: at height 100,
      // bands 0 to 2 all start at row 0, which ends with value 253.
      const int top = i * h / 256, bottom = (i + 1) * h / 256;
      p.fillRect(0, top, w, std::max(bottom - top, 1), QColor(r, g, b));
    }
  });
}

bool AddsShape::Form_DrawBevelLines(QWidget* frame, int32_t side, int wID, int32_t colour) {
  Draw(frame, [&](QPainter& p, int w, int h) {
    p.setPen(QPen(ui::FromColorValue(colour), 0));
    const int sw = w - 1, sh = h - 1;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, d1 = 0, e1 = 0, d2 = 0, e2 = 0;
    switch (side) {
      case 0:
        x2 = 0, y2 = sh + 1, d1 = 1, e1 = 1, d2 = 1, e2 = -1;
        break;
      case 1:
        x2 = sw, d1 = 1, e1 = 1, d2 = -1, e2 = 1;
        break;
      case 2:
        x1 = sw, x2 = sw, y2 = sh + 1, d1 = -1, e1 = 1, d2 = -1, e2 = -1;
        break;
      case 3:
        x1 = 1, y1 = sh, x2 = sw + 1, y2 = sh, d1 = 1, e1 = -1, d2 = -1, e2 = -1;
        break;
      default:
        break;
    }
    // Each pass moves one pixel inward and shortens the line at both ends, which mitres the
    // corners: the left side of a widget 100 pixels high covers rows 0 to 99, then 1 to 98.
    for (int k = 0; k < wID; ++k) {
      Line(p, x1, y1, x2, y2);
      x1 += d1, y1 += e1, x2 += d2, y2 += e2;
    }
  });
  return true;
}

// With square set the radius is ignored and a 10 by 10 box is centred on the point; without a fill
// the shape stays hollow.
void AddsShape::Picture_MarcaSector(QWidget* pic, double x, double y, double radio, int32_t,
                                    std::optional<int32_t> fill, bool square) {
  Draw(pic, [&](QPainter& p, int, int) {
    p.setPen(QPen(ui::FromColorValue(4), 0));
    p.setBrush(fill ? QBrush(ui::FromColorValue(*fill)) : Qt::NoBrush);
    if (square) {
      p.drawRect(QRectF(x - 5, y - 5, 10, 10));
    } else {
      p.drawEllipse(QPointF(x, y), radio, radio);
    }
  });
}

void AddsShape::Win_DrawInDesktop_Init(QLabel* TempPictureBox) {
  Win_DrawInDesktop_LastPict = TempPictureBox;
}

void AddsShape::Win_DrawInDesktop(int x, int y, int w, int h, QWidget* picture) {
  if (!Win_DrawInDesktop_LastPict)
    throw AddsError(AddsError::Kind::InvalidUseOfNull, "Win_DrawInDesktop sin Win_DrawInDesktop_Init");
  if (!desktopPicture_) desktopPicture_ = DesktopWindow("Win_DrawInDesktop");
  // Taking our picture away gives the desktop back what it covered.
  if (!Win_DrawInDesktop_LastPict->pixmap().isNull()) desktopPicture_->hide();
  // The grab follows the hide, since a picture still on the screen could be captured with the
  // desktop.
  QScreen* screen = QGuiApplication::primaryScreen();
  QPixmap under = screen ? screen->grabWindow(0, x, y, w, h) : QPixmap();
  // A failed or differently sized grab is laid on black, so the box holds a picture of the asked
  // size, at least 1 by 1.
  if (under.isNull() || under.size() != QSize(w, h)) {
    QPixmap blank(std::max(w, 1), std::max(h, 1));
    blank.fill(Qt::black);
    if (!under.isNull()) QPainter(&blank).drawPixmap(0, 0, under);
    under = blank;
  }
  Win_DrawInDesktop_LastPict->setPixmap(under);
  lastRect_ = QRect(x, y, w, h);
  desktopPicture_->setPixmap(picture ? picture->grab(QRect(0, 0, w, h)) : QPixmap());
  desktopPicture_->setGeometry(lastRect_);
  desktopPicture_->show();
  pump::ProcessEvents();
}

bool AddsShape::Form_Explode(QWidget* Form, int Increment) {
  if (!Form || Increment < 1) return true;
  const QRect r = Form->window()->frameGeometry();
  // release() gives up ownership: the timer below deletes the overlay after 400 milliseconds,
  // without this method waiting for it.
  auto* overlay = DesktopWindow("Form_Explode").release();
  overlay->setGeometry(r);
  QPixmap pix(r.size());
  pix.fill(Qt::white);
  {
    QPainter p(&pix);
    p.setPen(QPen(Qt::black, 0));
    QRegion outline;
    for (int i = 1; i <= Increment; ++i) {
      const int w = static_cast<int>(std::lround(static_cast<double>(r.width()) * i / Increment));
      const int h = static_cast<int>(std::nearbyint(static_cast<double>(r.height()) * i / Increment));
      // With width 300 and 3 steps the boxes are 100, 200 and 300 wide, at left 100, 50 and 0.
      const QRect box((r.width() - w) / 2, (r.height() - h) / 2, w, h);
      p.drawRect(box.adjusted(0, 0, -1, -1));
      // Only the rectangles' lines are shown; the desktop stays visible
      // between them.
      outline += QRegion(box).subtracted(QRegion(box.adjusted(1, 1, -1, -1)));
    }
    overlay->setMask(outline);
  }
  overlay->setPixmap(pix);
  overlay->show();
  pump::ProcessEvents();
  QTimer::singleShot(400, overlay, &QObject::deleteLater);
  return true;
}
