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
  // Cleared first, so nothing of an earlier reading survives; after a false return it may still
  // hold the sign and digits read so far.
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
      // A second separator, an inner blank, a grouping mark or an exponent ends up here.
      return false;
    }
  }
  // "5." and ".5" pass with "." as separator; a lone sign or separator does not.
  return !out.whole.empty() || !out.fraction.empty();
}

bool DecimalToInteger(const Decimal& d, long long& out) {
  unsigned long long v = 0;
  const unsigned long long limit = 9223372036854775807ULL;
  for (char c : d.whole) {
    unsigned digit = static_cast<unsigned>(c - '0');
    // Tested before multiplying, so v never wraps: at v = 922337203685477580 a 7 still fits and an
    // 8 is refused. The limit applies to the magnitude, so the lowest negative long long is
    // refused too.
    if (v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  // Halves to even, as the platform's integer conversion rounds.
  if (!d.fraction.empty()) {
    char first = d.fraction[0];
    bool restNonZero = d.fraction.find_first_not_of('0', 1) != std::string::npos;
    // An exact half rounds up only from an odd v: 2.5 gives 2, 3.5 gives 4, while 2.51 gives 3.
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
  // from_chars expects "." whatever the locale; an empty side becomes "0".
  std::string s = (d.whole.empty() ? "0" : d.whole) + "." + (d.fraction.empty() ? "0" : d.fraction);
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return d.negative ? -v : v;
}

std::string FormatNumber(double value) {
  const char sep = DecimalChar();
  return tools::Number15(value, std::string_view(&sep, 1), tools::ExpStyle::UpperE);
}

}  // namespace datetime_detail
