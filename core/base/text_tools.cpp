/*
 * Splits texts, reads numbers from them and writes numbers back, without depending on the locale
 * for decimals. The whole-number readers build the value digit by digit and differ in what they
 * accept and how they bound it. LeadingNumber first drops blanks if asked, then ReadLeading copies
 * the usable part into a form std::from_chars takes. No function keeps state between calls.
 */
#include "core/base/text_tools.h"

#include <charconv>
#include <cstdio>

namespace tools {

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t p = s.find(sep, start);
    out.emplace_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return out;
}

std::string TwoDigits(int v) {
  if (v >= 0 && v <= 99) return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

std::string LastTwoDigits(int v) { return TwoDigits(v % 100); }

long long LeadingWhole(std::string_view s, const LeadingWholeOptions& o) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (o.skipTabs && s[i] == '\t'))) ++i;
  bool negative = false;
  if (o.sign && i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long long v = 0;
  // The value can reach ten times stopAbove plus 9, so the bound must stay below a tenth of the
  // long long range.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v <= o.stopAbove; ++i) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

bool WholeNumber(std::string_view s, long long& value, const WholeNumberOptions& o) {
  if (o.trimBlanks) s = TrimBlanksView(s);
  size_t i = 0;
  bool negative = false;
  if (o.sign && i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // This limit is the only guard against overflow below: any 18 digits fit a long long, 19 may
  // not. Leading zeros count too.
  if (i == s.size() || s.size() - i > o.maxDigits) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  value = negative ? -v : v;
  return true;
}

bool AllDigits(std::string_view s, bool emptyIs) {
  if (s.empty()) return emptyIs;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool DigitsAt(std::string_view s, size_t& i, int maxValue, int& out) {
  size_t j = i;
  long long v = 0;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
    // Growth ends once the value passes maxValue, at most ten times an int plus 9, which a long
    // long holds; the cursor still moves on.
    if (v <= maxValue) v = v * 10 + (s[j] - '0');
    ++j;
  }
  if (j == i) return false;
  out = static_cast<int>(v > maxValue ? maxValue : v);
  i = j;
  return true;
}

namespace {

bool IsExponentMark(char c, Exponent e) {
  switch (e) {
    case Exponent::None:
      return false;
    case Exponent::E:
      return c == 'e' || c == 'E';
    case Exponent::EorD:
      return c == 'e' || c == 'E' || c == 'd' || c == 'D';
  }
  return false;
}

double ReadLeading(std::string_view t, Exponent exponent) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  std::string num;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
    // A '+' is skipped but not copied, because std::from_chars accepts only a minus before the
    // number.
    if (t[i] == '-') num += '-';
    ++i;
  }
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      num += c;
      digits = true;
    } else if (c == '.' && !point) {
      num += c;
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  // An exponent counts only when digits follow it ("1E" reads 1).
  if (i < t.size() && IsExponentMark(t[i], exponent)) {
    size_t j = i + 1;
    // The mark is rewritten as 'e', the only letter form besides 'E' that from_chars knows: "2D-1"
    // becomes "2e-1".
    std::string exp = "e";
    if (j < t.size() && (t[j] == '-' || t[j] == '+')) exp += t[j++];
    const size_t first = j;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') exp += t[j++];
    if (j > first) num += exp;
  }
  double v = 0;
  std::from_chars(num.data(), num.data() + num.size(), v);  // "." whatever the locale; out of range: 0
  return v;
}

}  // namespace

double LeadingNumber(std::string_view s, const LeadingNumberOptions& o) {
  if (!o.stripInnerBlanks) return ReadLeading(s, o.exponent);
  std::string t;
  t.reserve(s.size());
  for (char c : s)
    if (c != ' ' && c != '\t') t.push_back(c);
  return ReadLeading(t, o.exponent);
}

std::string Number15(double v, std::string_view sep, ExpStyle style, bool nonFiniteAsZero) {
  // v - v is 0 for finite values and NaN for the rest, and NaN equals nothing.
  if (nonFiniteAsZero && !(v - v == 0)) v = 0;  // NaN and infinities
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  const std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  std::string out;
  out.reserve(s.size() + sep.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.') {
      out += sep;
    } else if (c == 'e') {
      out += style == ExpStyle::LowerE ? 'e' : 'E';
      if (i + 1 < s.size()) out += s[++i];  // the exponent's sign
      // Zeros go only while another digit follows, so at least one remains: from "-05" the 0 is
      // skipped and the 5 is copied by the next pass.
      if (style == ExpStyle::UpperEShort) {
        while (i + 2 < s.size() && s[i + 1] == '0') ++i;
      }
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tools
