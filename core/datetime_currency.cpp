// Currency amounts and the amount text of the suite's files.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/adds_datetime.h"
#include "core/adds_error.h"
#include "core/datetime_detail.h"

namespace {

[[noreturn]] void Overflow() { throw AddsError(AddsError::Kind::Overflow, "Desbordamiento"); }

// The builtins report overflow instead of wrapping, so += and -= throw before raw_ is assigned and
// the amount keeps its old value.
std::int64_t Checked(long long a, long long b, bool add) {
  long long r;
  if (add ? __builtin_add_overflow(a, b, &r) : __builtin_sub_overflow(a, b, &r)) Overflow();
  return r;
}

}  // namespace

Currency Currency::FromInt(long long units) {
  long long r;
  if (__builtin_mul_overflow(units, static_cast<long long>(kScale), &r)) Overflow();
  return FromRaw(r);
}

// The * and / operators end here, so a quotient by zero, being infinite or NaN, throws at the
// isfinite test instead of reaching the integer cast.
Currency Currency::FromDouble(double value) {
  double scaled = value * static_cast<double>(kScale);
  if (!std::isfinite(scaled)) Overflow();
  // nearbyint rounds to nearest, halves to even, under the default mode.
  double r = std::nearbyint(scaled);
  // The bounds are 2^63 and -2^63, both exact as doubles. The upper one is already too large for
  // int64, hence >=, while the lower one still fits, hence <.
  if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) Overflow();
  return FromRaw(static_cast<std::int64_t>(r));
}

Currency Currency::operator-() const {
  // INT64_MIN has no positive counterpart in 64 bits.
  if (raw_ == INT64_MIN) Overflow();
  return FromRaw(-raw_);
}

Currency& Currency::operator+=(Currency other) {
  raw_ = Checked(raw_, other.raw_, true);
  return *this;
}

Currency& Currency::operator-=(Currency other) {
  raw_ = Checked(raw_, other.raw_, false);
  return *this;
}

Currency operator*(Currency a, Currency b) { return Currency::FromDouble(a.ToDouble() * b.ToDouble()); }
Currency operator*(Currency a, double b) { return Currency::FromDouble(a.ToDouble() * b); }
Currency operator/(Currency a, double b) { return Currency::FromDouble(a.ToDouble() / b); }

std::string AddsDateTime::Var_CurrencyToString(Currency NewCurrency) {
  std::int64_t raw = NewCurrency.Raw();
  // Negating as unsigned gives the right magnitude even for INT64_MIN.
  unsigned long long mag = raw < 0 ? 0ULL - static_cast<unsigned long long>(raw) : raw;
  std::string s = raw < 0 ? "-" : "";
  s += std::to_string(mag / Currency::kScale);
  unsigned long long frac = mag % Currency::kScale;
  if (frac != 0) {
    // Adding kScale keeps the leading zeros: raw 10500 leaves frac 500, which becomes "10500",
    // then "0500", and the trimming leaves "05", so the text is "1.05".
    std::string digits = std::to_string(frac + Currency::kScale).substr(1);  // four digits
    while (digits.back() == '0') digits.pop_back();
    s += datetime_detail::DecimalChar();
    s += digits;
  }
  return s;
}

// The separators are rewritten in the caller's own string. Text that doesn't parse or fit yields a
// default Currency, with no exception.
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
  // Moving four decimals into the whole part scales the number without floating point: "1.23456"
  // becomes whole "12345" and fraction "6", rounded to raw 12346.
  scaled.whole = d.whole + frac.substr(0, 4);
  scaled.fraction = frac.substr(4);
  long long raw;
  if (!datetime_detail::DecimalToInteger(scaled, raw)) return Currency();
  return Currency::FromRaw(raw);
}
