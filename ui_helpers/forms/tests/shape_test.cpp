// Window shapes, drawings and desktop pictures on real widgets
// (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "core/base/adds_error.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/forms/adds_shape.h"
#include "ui_helpers/forms/form.h"

namespace {

using A = AddsShape;

// Finds windows that the tested code creates without handing them back; null when none has the
// name.
QWidget* TopLevelNamed(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name) return w;
  return nullptr;
}

TEST(Shape, OnTopKeepsPlaceAndSize) {
  QWidget w;
  w.setGeometry(100, 120, 300, 200);
  // Changing a flag hides a shown window, so only a visible one can prove that Form_VentanaOnTop
  // shows it again.
  w.show();
  const QRect before = w.geometry();
  A::Form_VentanaOnTop(&w, true);
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(w.isVisible());
  A::Form_VentanaOnTop(&w, false);
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(w.geometry(), before);
  // This call does nothing and the next returns at once on null; the test only needs both to come
  // back.
  A::Form_VentanaSystemModal(&w, true);
  A::Form_VentanaOnTop(nullptr, true);
}

TEST(Shape, RoundedAndHoledMasks) {
  QWidget w;
  w.resize(200, 100);
  const double tx = ui::TwipsPerPixelX(), ty = ui::TwipsPerPixelY();
  A::Form_Redondeado(&w, 40 / tx, 40 / ty);  // a 40-pixel corner ellipse
  // The window has not been shown, so its outer and client corners coincide and the mask needs no
  // shift. The rectangle runs from 2 up to, not including, 200 - 2 = 198.
  const QRegion m = w.mask();
  EXPECT_TRUE(m.contains(QPoint(100, 50)));
  EXPECT_TRUE(m.contains(QPoint(2, 50)));
  EXPECT_FALSE(m.contains(QPoint(1, 50)));    // 2 pixels in from the edge
  EXPECT_FALSE(m.contains(QPoint(3, 3)));     // the corner is cut away
  EXPECT_FALSE(m.contains(QPoint(198, 50)));  // the right edge is excluded
  EXPECT_TRUE(m.contains(QPoint(197, 50)));

  // Outer 0..200 x 0..100, inner 50..150 x 25..75, in twips.
  A::Form_ParteTransparente(&w, 0, 0, 100 * ty, 200 * tx, 0, 0, 25 * ty, 50 * tx, 50 * ty, 100 * tx, 0, 0);
  // The two rectangles are combined by exclusive or, so the inner one, lying wholly within the
  // outer, becomes the hole. Corner sizes of 0 keep both square.
  const QRegion h = w.mask();
  EXPECT_TRUE(h.contains(QPoint(10, 10)));
  EXPECT_FALSE(h.contains(QPoint(100, 50)));  // see-through hole
  EXPECT_TRUE(h.contains(QPoint(160, 50)));
}

TEST(Shape, CaptionAlertTurnsOver) {
  QWidget w;
  EXPECT_FALSE(A::Form_CaptionFlashed(&w));
  // Without a state the call turns the present one over.
  A::Form_FlashCaptionBar(&w);
  EXPECT_TRUE(A::Form_CaptionFlashed(&w));
  A::Form_FlashCaptionBar(&w);
  EXPECT_FALSE(A::Form_CaptionFlashed(&w));
  // A given state is set as it is, so asking for true twice leaves the alert on.
  A::Form_FlashCaptionBar(&w, true);
  A::Form_FlashCaptionBar(&w, true);
  EXPECT_TRUE(A::Form_CaptionFlashed(&w));
  A::Form_FlashCaptionBar(&w, false);
  EXPECT_FALSE(A::Form_CaptionFlashed(&w));
}

TEST(Shape, DitherFadesToBlack) {
  QWidget w;
  // With 256 rows each row is one step of the fade: blue is 255 - y, so row 128 has 127 and row
  // 255 has 0.
  w.resize(50, 256);
  A::Form_Dither(&w, 4);
  QImage img = ui::FormCanvas(&w);
  ASSERT_EQ(img.size(), QSize(50, 256));
  EXPECT_EQ(img.pixelColor(10, 0), QColor(0, 0, 255));
  EXPECT_EQ(img.pixelColor(10, 128), QColor(0, 0, 127));
  EXPECT_EQ(img.pixelColor(10, 255), QColor(0, 0, 0));
  // The number picks the colour that fades: 4 gave blue, 1 gives yellow and 9 is black from the
  // first row.
  A::Form_Dither(&w, 1);
  EXPECT_EQ(ui::FormCanvas(&w).pixelColor(0, 0), QColor(255, 255, 0));
  A::Form_Dither(&w, 9);
  img = ui::FormCanvas(&w);
  EXPECT_EQ(img.pixelColor(10, 0), QColor(0, 0, 0));
  EXPECT_EQ(img.pixelColor(49, 200), QColor(0, 0, 0));
  // The drawing stays as the window's background.
  EXPECT_TRUE(w.autoFillBackground());
}

TEST(Shape, BevelLinesStepInward) {
  QLabel box;
  box.resize(20, 10);
  // Colour values carry red in the lowest byte, so 0x0000FF is red and not blue.
  EXPECT_TRUE(A::Form_DrawBevelLines(&box, 1, 3, 0x0000FF));  // red, top side
  const QImage img = ui::FormCanvas(&box);
  auto red = [&](int x, int y) { return img.pixelColor(x, y) == QColor(255, 0, 0); };
  // Lines at y = 0, 1, 2 from x = 0, 1, 2 up to (not including) 19, 18, 17.
  for (int y = 0; y < 3; ++y) {
    // The check on y comes first because row 0 has no pixel to the left of its line. In row 2 the
    // line covers x = 2 to 16, so 1 and 17 must stay clear.
    EXPECT_FALSE(y > 0 && red(y - 1, y)) << y;
    EXPECT_TRUE(red(y, y)) << y;
    EXPECT_TRUE(red(18 - y, y)) << y;
    EXPECT_FALSE(red(19 - y, y)) << y;
  }
  EXPECT_FALSE(red(10, 3));
  QLabel left;
  left.resize(10, 10);
  // Side 0 is the left one: column 0 is painted over rows 0 to 9, while column 1 already ends at
  // row 8. Two lines were asked for, so column 2 stays clear.
  A::Form_DrawBevelLines(&left, 0, 2, 0x00FF00);
  const QImage l = ui::FormCanvas(&left);
  EXPECT_EQ(l.pixelColor(0, 0), QColor(0, 255, 0));
  EXPECT_EQ(l.pixelColor(0, 9), QColor(0, 255, 0));  // the left side runs the whole height
  EXPECT_EQ(l.pixelColor(1, 8), QColor(0, 255, 0));
  EXPECT_NE(l.pixelColor(1, 9), QColor(0, 255, 0));
  EXPECT_NE(l.pixelColor(2, 5), QColor(0, 255, 0));
}

TEST(Shape, FitToPictureKeepsTheOpaquePixels) {
  QWidget form;
  form.resize(100, 100);
  QLabel pic(&form);
  pic.move(10, 20);
  QImage img(8, 6, QImage::Format_RGB32);
  img.fill(QColor(255, 0, 255));
  // The temporary painter ends with this statement and lets go of the image before setPixel writes
  // to it.
  QPainter(&img).fillRect(2, 1, 3, 4, Qt::blue);
  img.setPixel(7, 5, qRgb(0, 0, 0));  // the last row and column count too
  pic.setPixmap(QPixmap::fromImage(img));
  pic.resize(8, 6);
  // Red and blue are equal in this colour, so it reads the same in either byte order.
  A::Form_FitToPicture(&form, &pic, 0xFF00FF);
  const QRegion m = form.mask();
  // The mask is in the window's coordinates: the label's place (10, 20) is added, so the block at
  // (2, 1) lands at (12, 21) and the single pixel at (7, 5) at (17, 25).
  EXPECT_EQ(m, QRegion(12, 21, 3, 4) + QRegion(17, 25, 1, 1));

  img.fill(QColor(255, 0, 255));
  pic.setPixmap(QPixmap::fromImage(img));
  A::Form_FitToPicture(&form, &pic, 0xFF00FF);
  // With every pixel clear the mask is one pixel at (-1, -1), outside the window.
  EXPECT_FALSE(form.mask().intersects(form.rect()));
}

TEST(Shape, MarksOnAPicture) {
  QLabel pic;
  pic.resize(40, 40);
  A::Picture_MarcaSector(&pic, 20, 20, 8, 0, 0x00FF00, true);
  QImage img = ui::FormCanvas(&pic);
  EXPECT_EQ(img.pixelColor(20, 20), QColor(0, 255, 0));
  // The outline has its own colour, apart from the fill. For a radius of 8 it crosses the diagonal
  // about 8 * 0.707 = 5.7 pixels from the centre, so 5 away is on it and 6 away is past it.
  EXPECT_EQ(img.pixelColor(15, 15), QColor(4, 0, 0));
  EXPECT_EQ(img.pixelColor(25, 25), QColor(4, 0, 0));
  EXPECT_NE(img.pixelColor(26, 26), QColor(4, 0, 0));
  // A circle without fill leaves its inside as it was.
  A::Picture_MarcaSector(&pic, 20, 20, 15, 0);
  // Marks add up on the same canvas: the green centre is left from the first call, and the new
  // outline passes 20 + 15 = 35.
  img = ui::FormCanvas(&pic);
  EXPECT_EQ(img.pixelColor(20, 20), QColor(0, 255, 0));
  EXPECT_EQ(img.pixelColor(35, 20), QColor(4, 0, 0));
}

TEST(Shape, StickToAnother) {
  const long right = *AddsUi::Win_AreaLibrePantalla(false, 2);
  QWidget base, sat;
  base.setGeometry(100, 100, 200, 150);
  sat.setGeometry(0, 0, 120, 80);
  base.show();
  sat.show();
  A::Form_StickToAnother(&base, &sat);
  // QRect::right() is the last pixel inside, so one more is the first free column. Frames are
  // compared, not client areas, since the windows must touch without overlapping.
  EXPECT_EQ(sat.frameGeometry().topLeft(),
            QPoint(base.frameGeometry().right() + 1, base.frameGeometry().y()));
  // At the right edge of the screen the satellite goes to the left.
  base.move(static_cast<int>(right) - base.frameGeometry().width(), 100);
  // The base now ends at the work area's right edge, so the first choice, right of it, has no room
  // and the next one, left of it, is taken.
  A::Form_StickToAnother(&base, &sat);
  EXPECT_EQ(sat.frameGeometry().right() + 1, base.frameGeometry().x());
  const QPoint kept = sat.pos();
  base.showMinimized();
  // A minimised base minimises the satellite too and returns before any placing, so its position
  // must not change.
  A::Form_StickToAnother(&base, &sat);
  EXPECT_TRUE(sat.windowState() & Qt::WindowMinimized);
  EXPECT_EQ(sat.pos(), kept);
}

TEST(Shape, PicturesOnTheDesktop) {
  AddsShape s;
  QLabel picture;
  QPixmap red(30, 20);
  red.fill(Qt::red);
  picture.setPixmap(red);
  picture.resize(30, 20);
  // Drawing needs Win_DrawInDesktop_Init first and throws without it.
  EXPECT_THROW(s.Win_DrawInDesktop(0, 0, 30, 20, &picture), AddsError);
  QLabel keep;
  s.Win_DrawInDesktop_Init(&keep);
  s.Win_DrawInDesktop(50, 60, 30, 20, &picture);
  ASSERT_NE(s.Win_DrawInDesktop_Window(), nullptr);
  EXPECT_TRUE(s.Win_DrawInDesktop_Window()->isVisible());
  EXPECT_EQ(s.Win_DrawInDesktop_Window()->geometry(), QRect(50, 60, 30, 20));
  // The label given to the init call receives a picture of the drawn size.
  EXPECT_EQ(keep.pixmap().size(), QSize(30, 20));
  EXPECT_EQ(s.Win_DrawInDesktop_Window()->grab().toImage().pixelColor(5, 5), QColor(255, 0, 0));
  // A second draw moves the picture: the window leaves its first place and takes the new
  // rectangle.
  s.Win_DrawInDesktop(200, 10, 30, 20, &picture);
  EXPECT_EQ(s.Win_DrawInDesktop_LastRect(), QRect(200, 10, 30, 20));
  EXPECT_EQ(s.Win_DrawInDesktop_Window()->geometry(), QRect(200, 10, 30, 20));
}

TEST(Shape, ExplodeDrawsGrowingRectangles) {
  QWidget w;
  w.setGeometry(100, 100, 100, 60);
  // With no steps the call still succeeds but creates no overlay.
  EXPECT_TRUE(A::Form_Explode(&w, 0));
  EXPECT_EQ(TopLevelNamed("Form_Explode"), nullptr);
  EXPECT_TRUE(A::Form_Explode(&w, 2));
  QWidget* overlay = TopLevelNamed("Form_Explode");
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->geometry(), w.frameGeometry());
  // Two steps give rectangles of 1/2 and 2/2 of 100 x 60 around the same centre. The half-size one
  // is 50 x 30, so its corner lies at (25, 15). Only the outlines are in the mask, which leaves
  // the centre open.
  const QRegion m = overlay->mask();
  EXPECT_TRUE(m.contains(QPoint(0, 0)));     // the full-size rectangle
  EXPECT_TRUE(m.contains(QPoint(25, 15)));   // the half-size one
  EXPECT_FALSE(m.contains(QPoint(50, 30)));  // nothing inside it
  // Removed here so that it does not stay among the top-level windows, where a later search by
  // name would find it.
  delete overlay;
}

}  // namespace
