#pragma once
// AddsGeometry: the members of the utility class for geographic angles,
// plane and space geometry, and barcode drawing.
#include <cstdint>
#include <string>
#include <variant>

// The drawing surface a barcode is drawn on (a picture box of a window)
// and the clipboard that receives it; the window layer implements it.
class BarcodeSurface {
 public:
  virtual ~BarcodeSurface() = default;
  virtual void SetScaleToPixels() = 0;
  virtual void Clear() = 0;  // clears the drawing and drops the picture
  virtual double InnerTop() const = 0;
  virtual double InnerLeft() const = 0;
  virtual double InnerWidth() const = 0;
  virtual double InnerHeight() const = 0;
  virtual double OuterWidth() const = 0;  // in the container's units
  virtual void SetOuterWidth(double containerUnits) = 0;
  virtual double TextHeight(const std::string& text) const = 0;
  virtual double TextWidth(const std::string& text) const = 0;
  virtual void FillRect(double x1, double y1, double x2, double y2, int32_t colour) = 0;
  virtual void PrintText(double x, double y, const std::string& text) = 0;
  // Makes the current image the picture, and puts it on the clipboard as a
  // bitmap (after emptying it).
  virtual void KeepImageAsPicture() = 0;
  virtual void CopyImageToClipboard() = 0;
};

class AddsGeometry {
 public:
  // Degrees and minutes to decimal degrees: a number, or the first eight
  // characters of its text when that is longer.
  static std::variant<double, std::string> Coordenadas_GPS(double Deg, double Min);
  static double Coordenadas_GradosToLong(double Deg, double Min, double Sec);
  static double Coordenadas_LongToGrados(double CoordLong);
  static double Coordenadas_LongToMinutes(double CoordLong);
  static int32_t Coordenadas_LongToSeconds(double CoordLong);

  // Throws AddsError (overflow) when the whole-number arithmetic overflows.
  static bool Coordenadas_InterseccionLineas(double Line1XStart, double Line1YStart, double Line1XEnd,
                                             double Line1YEnd, double Line2XStart, double Line2YStart,
                                             double Line2XEnd, double Line2YEnd, bool& intersect, double& X,
                                             double& Y);
  static void Coordenadas2D_GradosToXY(double CenterX, double CenterY, double degree, double radiusX,
                                       double radiusY, double& X, double& Y);
  // The whole-number form the configuration editor draws with.
  static void Coordenadas2D_GradosToXY(int32_t CenterX, int32_t CenterY, double degree, int32_t radiusX,
                                       int32_t radiusY, int32_t& X, int32_t& Y);
  // Throw AddsError when dx (or the horizontal distance) is 0, except the
  // degree form in the plane, which answers 365.
  static double Coordenadas2D_AnguloEntrePuntosRadianes(double PosIniX, double PosIniY, double PosEndX,
                                                        double PosEndY);
  static double Coordenadas2D_AnguloEntrePuntosGrados(double PosIniX, double PosIniY, double PosEndX,
                                                      double PosEndY);
  static double Coordenadas2D_DistanciaEntrePuntos(double PosIniX, double PosIniY, double PosEndX,
                                                   double PosEndY);
  static double Coordenadas3D_AnguloEntrePuntosRadianes(double PosIniX, double PosIniY, double PosIniZ,
                                                        double PosEndX, double PosEndY, double PosEndZ);
  static double Coordenadas3D_AnguloEntrePuntosGrados(double PosIniX, double PosIniY, double PosIniZ,
                                                      double PosEndX, double PosEndY, double PosEndZ);
  static double Coordenadas3D_DistanciaEntrePuntos(double PosIniX, double PosIniY, double PosIniZ,
                                                   double PosEndX, double PosEndY, double PosEndZ);

  // Code 39 barcode of the text, drawn on the surface and copied to the
  // clipboard.
  static void Var_DrawBarcode(std::string bc_string, BarcodeSurface& PictureBox);
  // The pattern of one character code (empty where Code 39 has none).
  static const char* BarcodePattern(int code);
};
