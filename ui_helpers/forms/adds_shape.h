#pragma once
// AddsShape: how a program's own windows look and sit on the screen:
// always on top, shapes (rounded, with a see-through hole, cut to a
// picture), the caption's alert, a gradient background, bevel lines,
// dragging by the body, marks on a picture, pictures shown straight on the
// desktop, the growing-rectangle effect and a window kept beside another.
//
// Shapes are window masks.  Drawing goes to the widget's own image, which
// stays as its background (a label's picture for a QLabel), so it lasts
// like a picture box that redraws itself.  Pictures on the desktop are
// frameless windows of our own above the others.
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

namespace ui {
// The widget's drawing (a null image before anything was drawn).
QImage FormCanvas(QWidget* w);
// A colour value of the suite (0x00BBGGRR) as Qt's.
QColor FromColorValue(int32_t colour);
}  // namespace ui

class AddsShape {
 public:
  AddsShape();
  virtual ~AddsShape();
  AddsShape(const AddsShape&) = delete;
  AddsShape& operator=(const AddsShape&) = delete;

  // Keeps place and size; failures are ignored.
  static void Form_VentanaOnTop(QWidget* slVentana, bool slStatus);
  // System-modal windows do not exist here: nothing changes.
  static void Form_VentanaSystemModal(QWidget* slVentana, bool slStatus);
  // Corner sizes in twips; the shape from the window's outer corner.
  static void Form_Redondeado(QWidget* slFormObject, double slCurvaX, double slCurvaY);
  static void Form_ParteTransparente(QWidget* frm, double slWDifTop, double slWDifLeft, double slWDifHeight,
                                     double slWDifWidth, double slWCurvaX, double slWCurvaY, double slCDifTop,
                                     double slCDifLeft, double slCDifHeight, double slCDifWidth,
                                     double slCCurvaX, double slCCurvaY);
  // Without a state the caption's alert turns over; True sets it afresh;
  // False ends it.  The alert is the window manager's urgency.
  static void Form_FlashCaptionBar(QWidget* InForm, std::optional<bool> Boolean_State = std::nullopt);
  static bool Form_CaptionFlashed(QWidget* InForm);
  static void Form_Dither(QWidget* vForm, int32_t pColor);
  static bool Form_DrawBevelLines(QWidget* FormFrame, int32_t pSide, int wID, int32_t Color);
  static void Form_MoveWithMouse(QWidget* Form);
  // Shapes the window to the picture's pixels that differ from
  // TransparentColor; Tolerance_Porcentaje is not used.
  static void Form_FitToPicture(QWidget* Form, QLabel* PictureBox, int32_t TransparentColor,
                                double Tolerance_Porcentaje = 0);
  static void Picture_MarcaSector(QWidget* PictureControl, double x, double y, double Radio,
                                  int32_t LineColor, std::optional<int32_t> FillColor = std::nullopt,
                                  bool Square = false);
  void Win_DrawInDesktop_Init(QLabel* TempPictureBox);
  // Shows the picture on the desktop at the rectangle (pixels), putting
  // back what the previous one covered; what lies under the new rectangle
  // is kept in the box given to Win_DrawInDesktop_Init (needed first:
  // AddsError otherwise).
  void Win_DrawInDesktop(int NewX, int NewY, int NewWidth, int NewHeight, QWidget* NewPicture);
  QPointer<QLabel> Win_DrawInDesktop_LastPict;
  QRect Win_DrawInDesktop_LastRect() const { return lastRect_; }
  QWidget* Win_DrawInDesktop_Window() const { return desktopPicture_.get(); }
  static bool Form_Explode(QWidget* Form, int Increment);
  static void Form_StickToAnother(QWidget* BaseForm, QWidget* SateliteForm);

 private:
  QRect lastRect_;
  std::unique_ptr<QLabel> desktopPicture_;
};
