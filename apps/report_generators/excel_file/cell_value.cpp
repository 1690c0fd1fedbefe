#include "apps/report_generators/excel_file/cell_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "core/datetime/adds_datetime.h"

namespace cellvalue {
namespace {

constexpr int kTypeMismatch = 13;
constexpr int kInvalidUseOfNull = 94;

struct Separators {
  char decimal = '.';
  char thousands = 0;  // none
};

// One-character separators of the user's locale; a locale without digit
// grouping (or with a separator of several bytes) reads no grouping.
Separators UserSeparators() {
  Separators s;
  s.decimal = AddsDateTime::LocaleDecimalChar();
  const std::string th = AddsDateTime::Win_LocaleThousandsSeparator();
  if (th.size() == 1 && th[0] != s.decimal) s.thousands = th[0];
  return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a number as the user writes it: [sign] digits with optional
// thousands separators between them, an optional decimal part and an
// optional exponent.  The text is rebuilt in the C form for from_chars,
// in a buffer on the stack for any text a cell holds.
bool ParseLocaleNumber(std::string_view text, double& out) {
  const Separators seps = UserSeparators();
  size_t i = 0, n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  while (n > i && IsBlank(text[n - 1])) --n;
  // The C form is never longer than the text: each of its characters
  // stands for one of the text's.
  char small[64];
  std::string large;
  char* c = small;
  if (n - i > sizeof small) {
    large.resize(n - i);
    c = large.data();
  }
  size_t k = 0;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    if (negative) c[k++] = '-';  // from_chars takes no "+"
    ++i;
  }
  // The digits as a whole number and how many of them are decimals.
  uint64_t mantissa = 0;
  int count = 0, decimals = 0;
  auto digit = [&](char d) {
    c[k++] = d;
    if (count < 19) mantissa = mantissa * 10 + static_cast<unsigned>(d - '0');
    ++count;
  };
  bool digits = false;
  while (i < n) {
    if (IsDigit(text[i])) {
      digit(text[i++]);
      digits = true;
    } else if (seps.thousands && text[i] == seps.thousands && digits && i + 1 < n && IsDigit(text[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
  if (i < n && text[i] == seps.decimal) {
    c[k++] = '.';
    ++i;
    while (i < n && IsDigit(text[i])) {
      digit(text[i++]);
      ++decimals;
      digits = true;
    }
  }
  if (!digits) return false;
  // Up to 15 digits and 22 decimals, the whole number and the power of ten
  // are exact doubles, so one division rounds as from_chars does.
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (i == n && count <= 15) {
    const double v = static_cast<double>(mantissa) / kTens[decimals];
    out = negative ? -v : v;
    return true;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    c[k++] = 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) c[k++] = text[i++];
    if (i >= n || !IsDigit(text[i])) return false;
    while (i < n && IsDigit(text[i])) c[k++] = text[i++];
  }
  if (i != n) return false;
  // from_chars reads the C form whatever the process's locale is.
  double v = 0;
  auto [end, ec] = std::from_chars(c, c + k, v);
  if (ec != std::errc() || end != c + k) return false;
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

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

bool ReadNumber(std::string_view text, double& out) { return ParseLocaleNumber(text, out); }

bool PlainAmountNumber(std::string_view text, Currency amount, double& out) {
  constexpr long long kExact = 1LL << 53;  // a whole number to here is a double as it stands
  // A negative zero ("-0", "-0,00") is left to ReadNumber, which keeps its sign.
  if (amount.Raw() <= kExact && amount.Raw() >= -kExact && (amount.Raw() != 0 || text[0] != '-')) {
    out = amount.ToDouble();
    return true;
  }
  return ReadNumber(text, out);
}

bool ReadAmountNumber(std::string_view text, char decimal, double& out) {
  if (decimal == '.' || decimal == ',') {
    if (const std::optional<Currency> c = AddsDateTime::ReadPlainAmount(text);
        c && text.find(decimal == '.' ? ',' : '.') == std::string_view::npos)
      return PlainAmountNumber(text, *c, out);
  }
  return ReadNumber(text, out);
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
      out = AddsDateTime::Var_DateToString(d);  // a number's text in the user's form
      return 0;
    }
  }
  return kTypeMismatch;
}

}  // namespace cellvalue
