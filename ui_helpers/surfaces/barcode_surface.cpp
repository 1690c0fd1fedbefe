// A barcode's drawing surface over a label and the clipboard.
#include "ui_helpers/surfaces/barcode_surface.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <cmath>

#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/adds_shape.h"
#include "ui_helpers/forms/form.h"

namespace ui {

// Clear gives image_ its first size and background, so there is something to draw on from the
// start.
LabelBarcodeSurface::LabelBarcodeSurface(QLabel* label) : label_(label) { Clear(); }

// Brings image_ to the label's inner size and keeps what was drawn, anchored at the top left; a
// smaller label cuts it off. At least 1 by 1 pixel is kept, because a painter cannot work on an
// empty image.
void LabelBarcodeSurface::Fit() {
  const QSize size = label_->contentsRect().size().expandedTo(QSize(1, 1));
  if (image_.size() == size) return;
  QImage grown(size, QImage::Format_RGB32);
  grown.fill(label_->palette().color(label_->backgroundRole()));
  if (!image_.isNull()) QPainter(&grown).drawImage(0, 0, image_);
  image_ = grown;
}

void LabelBarcodeSurface::Clear() {
  // Dropping the image first makes Fit build a plain background instead of copying the old drawing
  // over.
  image_ = QImage();
  Fit();
  label_->setPixmap(QPixmap());
}

double LabelBarcodeSurface::InnerWidth() const { return label_->contentsRect().width(); }
double LabelBarcodeSurface::InnerHeight() const { return label_->contentsRect().height(); }
double LabelBarcodeSurface::OuterWidth() const { return FormWidth(label_); }

void LabelBarcodeSurface::SetOuterWidth(double twips) {
  SetFormWidth(label_, twips);
  Fit();
}

// The height is that of a line in the label's font, whatever the text.
double LabelBarcodeSurface::TextHeight(const std::string&) const {
  return QFontMetricsF(label_->font()).height();
}

double LabelBarcodeSurface::TextWidth(const std::string& text) const {
  return QFontMetricsF(label_->font()).horizontalAdvance(Q(text));
}

// The corners may come in either order. From (10, 0) to (12, 5) fills 3 by 6 pixels.
void LabelBarcodeSurface::FillRect(double x1, double y1, double x2, double y2, int32_t colour) {
  Fit();
  QPainter p(&image_);
  const int l = static_cast<int>(std::lround(std::min(x1, x2))),
            t = static_cast<int>(std::lround(std::min(y1, y2)));
  const int r = static_cast<int>(std::lround(std::max(x1, x2))),
            b = static_cast<int>(std::lround(std::max(y1, y2)));
  // The box includes both corners, as the platform's filled box does.
  p.fillRect(QRect(QPoint(l, t), QPoint(r, b)), FromColorValue(colour));
}

void LabelBarcodeSurface::PrintText(double x, double y, const std::string& text) {
  Fit();
  QPainter p(&image_);
  p.setFont(label_->font());
  p.setPen(Qt::black);
  // y is the top of the text, while drawText expects the baseline, so the ascent is added.
  p.drawText(QPointF(x, y + QFontMetricsF(label_->font()).ascent()), Q(text));
}

// Drawing goes to image_ alone. The label receives a copy here, so anything drawn later needs
// another call.
void LabelBarcodeSurface::KeepImageAsPicture() { label_->setPixmap(QPixmap::fromImage(image_)); }

void LabelBarcodeSurface::CopyImageToClipboard() {
  QClipboard* c = QGuiApplication::clipboard();
  if (!c) return;
  c->clear();
  c->setImage(image_);
}

}  // namespace ui
