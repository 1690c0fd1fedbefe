#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>

#include "core/datetime/adds_datetime.h"
#include "core/geometry/adds_geometry.h"

namespace {

// A number's text in the user's number format: up to 15 significant
// digits, the locale's decimal separator.
std::string LocaleText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);  // the C locale: "." as decimal point
  std::string s(buf);
  auto dot = s.find('.');
  if (dot != std::string::npos) s.replace(dot, 1, AddsDateTime::Win_LocaleDecimalSeparator());
  return s;
}

// Reads a number from the start of a text: blanks ignored, an optional
// sign, digits, "." as the only decimal point, an optional exponent; it
// stops at the first character that cannot go on.  So a locale comma ends
// the number, and its fraction is lost.
double ReadLeadingNumber(const std::string& text) {
  std::string t;
  for (char c : text)
    if (c != ' ' && c != '\t') t.push_back(c);
  size_t i = 0;
  std::string num;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) num.push_back(t[i++]);
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) num.push_back(t[i++]);
  if (i < t.size() && t[i] == '.') {
    num.push_back(t[i++]);
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) num.push_back(t[i++]);
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E') && i + 1 < t.size()) {
    size_t j = i + 1;
    std::string e = "e";
    if (t[j] == '+' || t[j] == '-') e.push_back(t[j++]);
    if (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) {
      while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) e.push_back(t[j++]);
      num += e;
    }
  }
  double v = 0;
  if (!num.empty() && num[0] == '+') num.erase(0, 1);
  std::from_chars(num.data(), num.data() + num.size(), v);  // ignores the locale
  return v;
}

}  // namespace

std::variant<double, std::string> AddsGeometry::Coordenadas_GPS(double Deg, double Min) {
  double minutes = ReadLeadingNumber(LocaleText(Min));
  double degrees = ReadLeadingNumber(LocaleText(Deg));
  double v = degrees + minutes / 60;
  std::string text = LocaleText(v);
  if (text.size() > 8) return text.substr(0, 8);
  return v;
}
