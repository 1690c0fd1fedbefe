/*
 * Converts angles between degree parts and total seconds, and computes segment crossings, points
 * on an ellipse, distances and slope angles. The functions share no state and build on each other:
 * the minutes subtract the degrees, the whole-number ellipse form rounds the floating one, and the
 * 3D angle takes the plane distance as its horizontal run. The segment test and the whole-number
 * ellipse form throw when a value leaves 32 bits instead of wrapping.
 */
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/base/adds_error.h"
#include "core/geometry/adds_geometry.h"

namespace {

// The two approximations of pi are part of the results callers compare.
constexpr double kPiToDegrees = 180 / 3.141592654;
constexpr double kDegreesToRadians = 3.141593 / 180;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4. The
// negated range test also stops NaN, which fails both comparisons, before a cast that would be
// undefined.
int32_t ToLong(double v) {
  double r = std::nearbyint(v);
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
    throw AddsError(AddsError::Kind::Overflow, "Desbordamiento");
  return static_cast<int32_t>(r);
}

// Callers start with 1LL so that the product or difference is formed in 64 bits, where 32-bit
// operands cannot overflow it.
int32_t Checked(long long v) {
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    throw AddsError(AddsError::Kind::Overflow, "Desbordamiento");
  return static_cast<int32_t>(v);
}

[[noreturn]] void DivisionByZero() { throw AddsError(AddsError::Kind::InvalidArgument, "Division por cero"); }

}  // namespace

double AddsGeometry::Coordenadas_GradosToLong(double Deg, double Min, double Sec) {
  return (Deg * 60 + Min) * 60 + Sec;
}

// Floor goes toward minus infinity: -1800 gives -1 degree, and the minutes are then -30 + 60 = 30,
// so they stay within 0 to 59.
double AddsGeometry::Coordenadas_LongToGrados(double CoordLong) { return std::floor(CoordLong / 60 / 60); }

double AddsGeometry::Coordenadas_LongToMinutes(double CoordLong) {
  return std::floor(CoordLong / 60) - 60 * Coordenadas_LongToGrados(CoordLong);
}

int32_t AddsGeometry::Coordenadas_LongToSeconds(double CoordLong) {
  long long whole = static_cast<long long>(std::nearbyint(CoordLong));
  return static_cast<int32_t>(whole % 60);  // C++ keeps the dividend's sign
}

bool AddsGeometry::Coordenadas_InterseccionLineas(double l1xs, double l1ys, double l1xe, double l1ye,
                                                  double l2xs, double l2ys, double l2xe, double l2ye,
                                                  bool& intersect, double& X, double& Y) {
  int32_t ax = ToLong(l1xs), ay = ToLong(l1ys), bx = ToLong(l1xe), by = ToLong(l1ye);
  int32_t cx = ToLong(l2xs), cy = ToLong(l2ys), ex = ToLong(l2xe), ey = ToLong(l2ye);
  int32_t dx1 = Checked(1LL * bx - ax), dy1 = Checked(1LL * by - ay);
  int32_t dx2 = Checked(1LL * ex - cx), dy2 = Checked(1LL * ey - cy);
  // Cross product of the two directions; at 0 (parallel or zero-length) s and t stay 0 and the
  // test below fails. For (0,0)-(10,10) and (0,10)-(10,0), d is -200, s and t are -100 / -200 =
  // 0.5, and the crossing is (5, 5).
  int32_t d = Checked(1LL * Checked(1LL * dx1 * dy2) - Checked(1LL * dy1 * dx2));
  double s = 0, t = 0;
  if (d != 0) {
    int32_t oy = Checked(1LL * ay - cy), ox = Checked(1LL * ax - cx);
    s = static_cast<double>(Checked(1LL * Checked(1LL * oy * dx2) - Checked(1LL * dy2 * ox))) / d;
    t = static_cast<double>(Checked(1LL * Checked(1LL * dx1 * oy) - Checked(1LL * dy1 * ox))) / d;
  }
  if (s > 0 && s < 1 && t > 0 && t < 1) {
    X = ax + dx1 * s;
    Y = ay + dy1 * s;
    intersect = true;
    return true;
  }
  intersect = false;
  return false;
}

// Degree 0 is the point (CenterX, CenterY - radiusY), and 90 is about (CenterX + radiusX,
// CenterY).
void AddsGeometry::Coordenadas2D_GradosToXY(double CenterX, double CenterY, double degree, double radiusX,
                                            double radiusY, double& X, double& Y) {
  double theta = degree * kDegreesToRadians;
  X = CenterX - radiusX * std::sin(-theta);
  Y = CenterY - radiusY * std::sin(kDegreesToRadians * (degree + 90));
}

void AddsGeometry::Coordenadas2D_GradosToXY(int32_t CenterX, int32_t CenterY, double degree, int32_t radiusX,
                                            int32_t radiusY, int32_t& X, int32_t& Y) {
  double x = 0, y = 0;
  Coordenadas2D_GradosToXY(static_cast<double>(CenterX), static_cast<double>(CenterY), degree,
                           static_cast<double>(radiusX), static_cast<double>(radiusY), x, y);
  X = ToLong(x);
  Y = ToLong(y);
}

double AddsGeometry::Coordenadas2D_AnguloEntrePuntosRadianes(double x0, double y0, double x1, double y1) {
  double dx = x1 - x0;
  if (dx == 0) DivisionByZero();
  return std::atan((y1 - y0) / dx);
}

double AddsGeometry::Coordenadas2D_AnguloEntrePuntosGrados(double x0, double y0, double x1, double y1) {
  double dx = x1 - x0;
  // 365 cannot be a real answer, since the arctangent stays within -90 to 90 degrees.
  if (dx == 0 || std::isnan(dx) || std::isnan(y1 - y0)) return 365;
  return std::atan((y1 - y0) / dx) * kPiToDegrees;
}

double AddsGeometry::Coordenadas2D_DistanciaEntrePuntos(double x0, double y0, double x1, double y1) {
  double dx = x1 - x0, dy = y1 - y0;
  return std::sqrt(dx * dx + dy * dy);
}

double AddsGeometry::Coordenadas3D_AnguloEntrePuntosRadianes(double x0, double y0, double z0, double x1,
                                                             double y1, double z1) {
  double h = Coordenadas2D_DistanciaEntrePuntos(x0, y0, x1, y1);
  // Points on one vertical, or equal points, end here, and so in the degree form too.
  if (h == 0) DivisionByZero();
  return std::atan((z1 - z0) / h);
}

double AddsGeometry::Coordenadas3D_AnguloEntrePuntosGrados(double x0, double y0, double z0, double x1,
                                                           double y1, double z1) {
  return Coordenadas3D_AnguloEntrePuntosRadianes(x0, y0, z0, x1, y1, z1) * kPiToDegrees;
}

double AddsGeometry::Coordenadas3D_DistanciaEntrePuntos(double x0, double y0, double z0, double x1, double y1,
                                                        double z1) {
  double dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
