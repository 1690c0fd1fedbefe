#pragma once
// The window side of core's barcode drawing surface: a QLabel's image.
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <string>

#include "core/geometry/adds_geometry.h"

namespace ui {

// A barcode's surface over a label: drawing in pixels on the label's
// image, which becomes its picture and goes to the clipboard.  Its outer
// width is in twips, as a form measures its controls.
class LabelBarcodeSurface : public BarcodeSurface {
 public:
  explicit LabelBarcodeSurface(QLabel* label);
  void SetScaleToPixels() override {}
  void Clear() override;
  double InnerTop() const override { return 0; }
  double InnerLeft() const override { return 0; }
  double InnerWidth() const override;
  double InnerHeight() const override;
  double OuterWidth() const override;
  void SetOuterWidth(double containerUnits) override;
  double TextHeight(const std::string& text) const override;
  double TextWidth(const std::string& text) const override;
  void FillRect(double x1, double y1, double x2, double y2, int32_t colour) override;
  void PrintText(double x, double y, const std::string& text) override;
  void KeepImageAsPicture() override;
  void CopyImageToClipboard() override;
  const QImage& Image() const { return image_; }

 private:
  void Fit();
  QPointer<QLabel> label_;
  QImage image_;
};

}  // namespace ui
