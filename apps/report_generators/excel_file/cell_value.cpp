#include "apps/report_generators/excel_file/cell_value.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace cellvalue {
namespace {

constexpr int kTypeMismatch = 13;
constexpr int kInvalidUseOfNull = 94;

struct Separators {
  char decimal = '.';
  char thousands = 0;
};

// One-byte separators only; a locale whose separator needs more bytes (or
// has none) falls back to "." and no grouping.
const Separators& UserSeparators() {
  static const Separators seps = [] {
    Separators s;
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return s;
    const char* dec = ::nl_langinfo_l(RADIXCHAR, loc);
    const char* th = ::nl_langinfo_l(THOUSEP, loc);
    if (dec && dec[0] && !dec[1]) s.decimal = dec[0];
    if (th && th[0] && !th[1] && th[0] != s.decimal) s.thousands = th[0];
    ::freelocale(loc);
    return s;
  }();
  return seps;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a number as the user writes it: [sign] digits with optional
// thousands separators between them, an optional decimal part and an
// optional exponent.  The text is rebuilt in the C form for strtod.
bool ParseLocaleNumber(std::string_view text, double& out) {
  const Separators& seps = UserSeparators();
  size_t i = 0, n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  while (n > i && IsBlank(text[n - 1])) --n;
  std::string c;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') c += '-';  // from_chars takes no "+"
    ++i;
  }
  bool digits = false;
  while (i < n) {
    if (IsDigit(text[i])) {
      c += text[i++];
      digits = true;
    } else if (seps.thousands && text[i] == seps.thousands && digits && i + 1 < n && IsDigit(text[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
  if (i < n && text[i] == seps.decimal) {
    c += '.';
    ++i;
    while (i < n && IsDigit(text[i])) {
      c += text[i++];
      digits = true;
    }
  }
  if (!digits) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    c += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) c += text[i++];
    if (i >= n || !IsDigit(text[i])) return false;
    while (i < n && IsDigit(text[i])) c += text[i++];
  }
  if (i != n) return false;
  // from_chars reads the C form whatever the process's locale is.
  double v = 0;
  auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), v);
  if (ec != std::errc() || end != c.data() + c.size()) return false;
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

char DecimalSeparator() { return UserSeparators().decimal; }
char ThousandsSeparator() { return UserSeparators().thousands; }

int ToNumber(const CellValue& v, double& out) {
  switch (v.kind()) {
    case CellValue::Kind::Empty:
      out = 0;
      return 0;
    case CellValue::Kind::Null:
      return kInvalidUseOfNull;
    case CellValue::Kind::Number:
      out = v.number();
      return 0;
    case CellValue::Kind::Text:
      return ParseLocaleNumber(v.text(), out) ? 0 : kTypeMismatch;
  }
  return kTypeMismatch;
}

int ToText(const CellValue& v, std::string& out) {
  switch (v.kind()) {
    case CellValue::Kind::Empty:
      out.clear();
      return 0;
    case CellValue::Kind::Null:
      return kInvalidUseOfNull;
    case CellValue::Kind::Text:
      out = v.text();
      return 0;
    case CellValue::Kind::Number: {
      double d = v.number();
      if (d == 0) {
        out.assign(1, '0');  // no "-0"
        return 0;
      }
      char buf[40];
      auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
      out.assign(buf, res.ptr);
      for (char& ch : out) {
        if (ch == '.') ch = DecimalSeparator();
        if (ch == 'e') ch = 'E';
      }
      return 0;
    }
  }
  return kTypeMismatch;
}

}  // namespace cellvalue
