// Locale-free decimal reading and writing, and civil-day arithmetic, for
// the date and money members.
#include "core/datetime/datetime_number.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/base/text_tools.h"
#include "core/datetime/datetime_locale.h"

namespace datetime_detail {

bool ParseDecimal(std::string_view text, char separator, Decimal& out) {
  out = Decimal{};
  text = tools::TrimBlanksView(text);
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    out.negative = text[i] == '-';
    ++i;
  }
  bool seenSeparator = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      (seenSeparator ? out.fraction : out.whole).push_back(c);
    } else if (c == separator && !seenSeparator) {
      seenSeparator = true;
    } else {
      return false;
    }
  }
  return !out.whole.empty() || !out.fraction.empty();
}

bool DecimalToInteger(const Decimal& d, long long& out) {
  unsigned long long v = 0;
  const unsigned long long limit = 9223372036854775807ULL;
  for (char c : d.whole) {
    unsigned digit = static_cast<unsigned>(c - '0');
    if (v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  // Halves to even, as the platform's integer conversion rounds.
  if (!d.fraction.empty()) {
    char first = d.fraction[0];
    bool restNonZero = d.fraction.find_first_not_of('0', 1) != std::string::npos;
    bool up = first > '5' || (first == '5' && (restNonZero || (v & 1)));
    if (up) {
      if (v == limit) return false;
      ++v;
    }
  }
  out = d.negative ? -static_cast<long long>(v) : static_cast<long long>(v);
  return true;
}

double DecimalToDouble(const Decimal& d) {
  std::string s = (d.whole.empty() ? "0" : d.whole) + "." + (d.fraction.empty() ? "0" : d.fraction);
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return d.negative ? -v : v;
}

std::string FormatNumber(double value) {
  const char sep = DecimalChar();
  return tools::Number15(value, std::string_view(&sep, 1), tools::ExpStyle::UpperE);
}

// Howard Hinnant's civil calendar algorithms (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

}  // namespace datetime_detail
