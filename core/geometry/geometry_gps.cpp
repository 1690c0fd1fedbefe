#include <string>

#include "core/base/text_tools.h"
#include "core/datetime/adds_datetime.h"
#include "core/geometry/adds_geometry.h"

namespace {

// A number's text in the user's number format: up to 15 significant
// digits, the locale's decimal separator.
std::string LocaleText(double v) {
  return tools::Number15(v, AddsDateTime::Win_LocaleDecimalSeparator(), tools::ExpStyle::LowerE);
}

// A number read from the start of a text: blanks ignored, an optional
// sign, digits, "." as the only decimal point, an optional exponent; it
// stops at the first character that cannot go on.  So a locale comma ends
// the number, and its fraction is lost.
constexpr tools::LeadingNumberOptions kReadBack{.exponent = tools::Exponent::E, .stripInnerBlanks = true};

}  // namespace

std::variant<double, std::string> AddsGeometry::Coordenadas_GPS(double Deg, double Min) {
  double minutes = tools::LeadingNumber(LocaleText(Min), kReadBack);
  double degrees = tools::LeadingNumber(LocaleText(Deg), kReadBack);
  double v = degrees + minutes / 60;
  std::string text = LocaleText(v);
  if (text.size() > 8) return text.substr(0, 8);
  return v;
}
