/*
 * Pins the results of the AddsGeometry functions with worked numbers: arc seconds, segment
 * crossings, points on a circle, angles, distances, GPS values and Code 39 bars. Some expected
 * values deviate slightly from exact mathematics, so a more accurate formula makes those checks
 * fail. The barcode tests draw on RecordingSurface, which stores what it is told instead of
 * painting, and then read back its rectangles, text, width and call log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/base/adds_error.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/geometry/adds_geometry.h"

using G = AddsGeometry;

// 34 * 3600 + 17 * 60 + 36 = 123456. For -3601 the degrees round down to -2, which leaves 3599
// seconds and so 59 minutes, while the seconds keep the sign of the total: -1.
TEST(Geometry, SecondsOfArc) {
  EXPECT_EQ(G::Coordenadas_GradosToLong(34, 17, 36), 123456);
  EXPECT_EQ(G::Coordenadas_LongToGrados(123456), 34);
  EXPECT_EQ(G::Coordenadas_LongToMinutes(123456), 17);
  EXPECT_EQ(G::Coordenadas_LongToSeconds(123456), 36);
  EXPECT_EQ(G::Coordenadas_LongToGrados(-3601), -2);
  EXPECT_EQ(G::Coordenadas_LongToMinutes(-3601), 59);
  EXPECT_EQ(G::Coordenadas_LongToSeconds(-3601), -1);
  EXPECT_EQ(G::Coordenadas_LongToSeconds(90.5), 30);  // 90.5 rounds to 90
}

TEST(Geometry, SegmentCrossing) {
  bool inter = true;
  double x = -1, y = -1;
  EXPECT_TRUE(G::Coordenadas_InterseccionLineas(0, 0, 10, 10, 0, 10, 10, 0, inter, x, y));
  EXPECT_TRUE(inter);
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(y, 5);
  // The marker -1 shows that a failed call leaves x and y alone. These two segments share just the
  // end point (10, 0), and that does not count as a crossing.
  x = y = -1;
  EXPECT_FALSE(G::Coordenadas_InterseccionLineas(0, 0, 10, 0, 10, 0, 10, 10, inter, x, y));
  EXPECT_FALSE(inter);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  EXPECT_FALSE(G::Coordenadas_InterseccionLineas(0, 0, 10, 0, 0, 5, 10, 5, inter, x, y));
  // 2e9 is below the 32-bit signed limit of 2147483647 and 3e9 is above it; both calls must end in
  // AddsError.
  EXPECT_THROW(G::Coordenadas_InterseccionLineas(0, 0, 2e9, 2e9, 0, 2e9, 2e9, 0, inter, x, y), AddsError);
  EXPECT_THROW(G::Coordenadas_InterseccionLineas(0, 0, 3e9, 1, 0, 1, 1, 0, inter, x, y), AddsError);
}

TEST(Geometry, PointsAtABearing) {
  struct {
    double deg, x, y;
  } cases[] = {{0, 100, 50.0000000000007},
               {90, 149.9999999999993, 100.0000173205103},
               {180, 99.9999826794897, 149.9999999999932}};
  // Angle 0 points towards smaller y and angles grow towards larger x, clockwise on a screen. The
  // results are up to about 1.7e-5 off the round values, far more than the tolerance of 1e-9, so
  // exact trigonometry would fail here.
  for (auto& c : cases) {
    double x = 0, y = 0;
    G::Coordenadas2D_GradosToXY(100.0, 100.0, c.deg, 50.0, 50.0, x, y);
    EXPECT_NEAR(x, c.x, 1e-9) << c.deg;
    EXPECT_NEAR(y, c.y, 1e-9) << c.deg;
  }
  int32_t xi = 0, yi = 0;
  G::Coordenadas2D_GradosToXY(100, 100, 270.0, 50, 20, xi, yi);
  EXPECT_EQ(xi, 50);
  EXPECT_EQ(yi, 100);
}

TEST(Geometry, AnglesAndDistances) {
  // 45 degrees comes out as 44.99999999412422 when pi is taken as 3.141592654.
  EXPECT_DOUBLE_EQ(G::Coordenadas2D_AnguloEntrePuntosGrados(0, 0, 1, 1), 44.99999999412422);
  // A vertical line has no slope: the version in degrees answers 365, outside the circle, while
  // the one in radians throws.
  EXPECT_EQ(G::Coordenadas2D_AnguloEntrePuntosGrados(0, 0, 0, 5), 365);
  EXPECT_DOUBLE_EQ(G::Coordenadas2D_AnguloEntrePuntosRadianes(0, 0, -1, -1), std::atan(1.0));
  EXPECT_THROW(G::Coordenadas2D_AnguloEntrePuntosRadianes(1, 0, 1, 5), AddsError);
  EXPECT_DOUBLE_EQ(G::Coordenadas2D_DistanciaEntrePuntos(1, 1, 4, 5), 5);
  // The horizontal distance is 5 (from 3 and 4) and the height is 5, so the slope is 1.
  EXPECT_DOUBLE_EQ(G::Coordenadas3D_AnguloEntrePuntosRadianes(0, 0, 0, 3, 4, 5), std::atan(1.0));
  EXPECT_DOUBLE_EQ(G::Coordenadas3D_AnguloEntrePuntosGrados(0, 0, 0, 3, 4, 5), 44.99999999412422);
  EXPECT_THROW(G::Coordenadas3D_AnguloEntrePuntosGrados(1, 1, 0, 1, 1, 5), AddsError);
  EXPECT_DOUBLE_EQ(G::Coordenadas3D_DistanciaEntrePuntos(0, 0, 0, 1, 2, 2), 3);
}

// A surface that records what is drawn on it.
class RecordingSurface : public BarcodeSurface {
 public:
  explicit RecordingSurface(double h) : height(h) {}
  void SetScaleToPixels() override { log.push_back("pixels"); }
  void Clear() override { log.push_back("clear"); }
  double InnerTop() const override { return 0; }
  double InnerLeft() const override { return 0; }
  double InnerWidth() const override { return width; }
  double InnerHeight() const override { return height; }
  // The outer width is 15 times the inner one, and SetOuterWidth divides by the same 15, so a
  // width set in twips reads back unchanged.
  double OuterWidth() const override { return width * 15; }  // twips
  void SetOuterWidth(double w) override { width = w / 15; }
  double TextHeight(const std::string&) const override { return 10; }
  double TextWidth(const std::string& t) const override { return 6.0 * static_cast<double>(t.size()); }
  void FillRect(double x1, double, double x2, double, int32_t colour) override {
    rects.push_back({x1, x2, colour});
  }
  void PrintText(double x, double y, const std::string& t) override {
    text = t;
    textX = x;
    textY = y;
  }
  void KeepImageAsPicture() override { log.push_back("picture"); }
  void CopyImageToClipboard() override { log.push_back("clipboard"); }

  struct Rect {
    double x1, x2;
    int32_t colour;
  };
  double height, width = 300;
  std::vector<std::string> log;
  std::vector<Rect> rects;
  std::string text;
  double textX = 0, textY = 0;
};

TEST(Barcode, PatternsAreTheCode39Ones) {
  EXPECT_STREQ(G::BarcodePattern(1), "1 1221");
  EXPECT_STREQ(G::BarcodePattern(2), "1 1221");
  EXPECT_STREQ(G::BarcodePattern('A'), "211 12");
  EXPECT_STREQ(G::BarcodePattern('0'), "11 221");
  for (int c : {0, 3, 31, int('*'), int('#'), int('@'), 91, -1}) EXPECT_STREQ(G::BarcodePattern(c), "") << c;
  // Every data character is 13 modules: three narrow and two wide bars
  // with their gaps, plus one widened space (or three for $ / + %).
  for (const char* chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. "; *chars; ++chars) {
    std::string p = G::BarcodePattern(*chars);
    int modules = 0;
    // "1" is a narrow bar with its gap (2 modules), "2" a wide one (3), a blank one extra module:
    // "211 12" gives 3 + 2 + 2 + 1 + 2 + 3 = 13.
    for (char s : p) modules += s == ' ' ? 1 : s == '1' ? 2 : 3;
    EXPECT_EQ(modules, 13) << *chars;
  }
}

TEST(Barcode, DrawsStartTextStopAndSizesTheBox) {
  RecordingSurface box(100);  // a = 2
  G::Var_DrawBarcode("a1", box);
  EXPECT_EQ(box.text, "A1");
  ASSERT_FALSE(box.rects.empty());
  EXPECT_EQ(box.rects.back().colour, 16777215);
  // Start, A, 1 and stop take 4 * 13 * 2 = 104 units from the margin at 2, so the last gap covers
  // 104 to 106 and the box ends at 108.
  EXPECT_DOUBLE_EQ(box.rects.back().x1, 104);
  EXPECT_DOUBLE_EQ(box.rects.back().x2, 106);
  EXPECT_DOUBLE_EQ(box.width, 108);
  EXPECT_DOUBLE_EQ(box.rects[1].x1, 2);  // the first bar one module in
  EXPECT_EQ(box.rects[1].colour, 0);
  EXPECT_DOUBLE_EQ(box.textY, 100 - 15 + 2.5);
  EXPECT_EQ(box.log, (std::vector<std::string>{"pixels", "clear", "picture", "clipboard"}));

  RecordingSurface star(100);
  G::Var_DrawBarcode("A*B", star);
  EXPECT_EQ(star.text, "A*B");
  // The asterisk has no pattern: it stays in the printed text but adds no bars, which leaves four
  // characters of 26 units.
  EXPECT_DOUBLE_EQ(star.width, 4 * 26 + 4);

  RecordingSurface empty(20);  // a = 1 (0.5 rounds to 0, raised to 1)
  G::Var_DrawBarcode("", empty);
  EXPECT_EQ(empty.text, "");
  EXPECT_DOUBLE_EQ(empty.width, 2 * 13 + 2);

  RecordingSurface accent(60);  // a = 2 (1.5 rounds to even)
  G::Var_DrawBarcode(W("ñ"), accent);
  EXPECT_EQ(accent.text, W("Ñ"));
  EXPECT_DOUBLE_EQ(accent.width, 2 * 26 + 4);
}

TEST(Geometry, DegreesAndMinutesFollowTheUsersNumberFormat) {
  bool comma = AddsDateTime::Win_LocaleDecimalSeparator() == ",";
  EXPECT_EQ(G::Coordenadas_GPS(34, 36), (std::variant<double, std::string>(34.6)));
  // The minutes are added with their own sign: -34 + 30 / 60 = -33.5.
  EXPECT_EQ(G::Coordenadas_GPS(-34, 30), (std::variant<double, std::string>(-33.5)));
  // Under a decimal comma the minutes' fraction is lost on the way.
  EXPECT_EQ(G::Coordenadas_GPS(34, 35.5),
            (std::variant<double, std::string>(std::string(comma ? "34,58333" : "34.59166"))));
}
