// Currency amounts and the amount text of the suite's files.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/adds_error.h"
#include "core/datetime/adds_datetime.h"
#include "core/datetime/datetime_locale.h"
#include "core/datetime/datetime_number.h"

std::string AddsDateTime::Var_CurrencyToString(Currency NewCurrency) {
  std::int64_t raw = NewCurrency.Raw();
  unsigned long long mag = raw < 0 ? 0ULL - static_cast<unsigned long long>(raw) : raw;
  std::string s = raw < 0 ? "-" : "";
  s += std::to_string(mag / Currency::kScale);
  unsigned long long frac = mag % Currency::kScale;
  if (frac != 0) {
    std::string digits = std::to_string(frac + Currency::kScale).substr(1);  // four digits
    while (digits.back() == '0') digits.pop_back();
    s += datetime_detail::DecimalChar();
    s += digits;
  }
  return s;
}

Currency AddsDateTime::Var_StringToCurrency(std::string& NewString) {
  const char sep = datetime_detail::DecimalChar();
  // A file written under either setting reads the same: "." and "," both
  // stand for the decimal separator.
  if (sep == '.') {
    std::replace(NewString.begin(), NewString.end(), ',', '.');
  } else {
    std::replace(NewString.begin(), NewString.end(), '.', ',');
  }
  datetime_detail::Decimal d;
  if (!datetime_detail::ParseDecimal(NewString, sep, d)) return Currency();
  // Exact decimal reading: four decimals kept, the rest rounded half to even.
  datetime_detail::Decimal scaled = d;
  std::string frac = d.fraction;
  frac.resize(std::max<size_t>(frac.size(), 4), '0');
  scaled.whole = d.whole + frac.substr(0, 4);
  scaled.fraction = frac.substr(4);
  long long raw;
  if (!datetime_detail::DecimalToInteger(scaled, raw)) return Currency();
  return Currency::FromRaw(raw);
}
