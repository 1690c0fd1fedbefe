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

namespace {

// "." and "," both stand for the user's decimal separator: a file written
// under either setting reads the same.
void UseLocaleSeparator(std::string& text) {
  const char sep = datetime_detail::DecimalChar();
  std::replace(text.begin(), text.end(), sep == '.' ? ',' : '.', sep);
}

}  // namespace

Currency AddsDateTime::Var_StringToCurrency(std::string& NewString) {
  UseLocaleSeparator(NewString);
  return ReadAmount(NewString).value_or(Currency());
}

namespace {

// The usual amount of the files, an optional "-", one to fourteen digits
// and, after "." or ",", up to four decimals, read at once: what the
// general reading below makes of it, nothing when the text has another form.
std::optional<Currency> PlainAmount(std::string_view t) {
  size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) ++i;
  long long raw = 0;
  const size_t whole = i;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    if (i - whole == 14) return std::nullopt;
    raw = raw * 10 + (t[i] - '0');
  }
  if (i == whole) return std::nullopt;
  int decimals = 0;
  if (i < t.size()) {
    if (t[i] != '.' && t[i] != ',') return std::nullopt;
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && decimals < 4) {
      raw = raw * 10 + (t[i++] - '0');
      ++decimals;
    }
    if (i != t.size() || decimals == 0) return std::nullopt;
  }
  for (; decimals < 4; ++decimals) raw *= 10;
  return Currency::FromRaw(negative ? -raw : raw);
}

}  // namespace

std::optional<Currency> AddsDateTime::ReadPlainAmount(std::string_view text) { return PlainAmount(text); }

std::optional<Currency> AddsDateTime::ReadAmount(std::string_view text) {
  if (std::optional<Currency> plain = PlainAmount(text)) return plain;
  std::string t(text);
  UseLocaleSeparator(t);
  datetime_detail::Decimal d;
  if (!datetime_detail::ParseDecimal(t, datetime_detail::DecimalChar(), d)) return std::nullopt;
  // Exact decimal reading: four decimals kept, the rest rounded half to even.
  datetime_detail::Decimal scaled = d;
  std::string frac = d.fraction;
  frac.resize(std::max<size_t>(frac.size(), 4), '0');
  scaled.whole = d.whole + frac.substr(0, 4);
  scaled.fraction = frac.substr(4);
  long long raw;
  if (!datetime_detail::DecimalToInteger(scaled, raw)) return std::nullopt;
  return Currency::FromRaw(raw);
}
