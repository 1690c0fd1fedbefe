#pragma once
// Small text helpers every layer shares.  Where the suite's older code read
// or trimmed texts in more than one way, each way is kept as an option:
// stored files and peers rely on the exact rule of each caller.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// --- Trimming ---------------------------------------------------------------
// "Blanks" are spaces only: TAB, CR and LF are kept (an INI value may hold a
// TAB, and a line end is part of a line until the caller splits it).

inline std::string_view TrimLeftBlanksView(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

inline std::string_view TrimRightBlanksView(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return s.substr(0, e);
}

// The text between its leading and trailing spaces, without copying it.
inline std::string_view TrimBlanksView(std::string_view s) {
  return TrimRightBlanksView(TrimLeftBlanksView(s));
}

inline std::string TrimBlanks(std::string_view s) { return std::string(TrimBlanksView(s)); }
inline std::string TrimLeftBlanks(std::string_view s) { return std::string(TrimLeftBlanksView(s)); }
inline std::string TrimRightBlanks(std::string_view s) { return std::string(TrimRightBlanksView(s)); }

// The text without any of `left` at its start and then any of `right` at
// its end (for texts with their own rule, e.g. " \t\r" or a lease line's ";").
inline std::string_view TrimCharsView(std::string_view s, std::string_view left, std::string_view right) {
  const size_t b = s.find_first_not_of(left);
  if (b == std::string_view::npos) return {};
  s.remove_prefix(b);
  const size_t e = s.find_last_not_of(right);
  if (e == std::string_view::npos) return {};
  return s.substr(0, e + 1);
}

inline std::string TrimChars(std::string_view s, std::string_view set) {
  return std::string(TrimCharsView(s, set, set));
}

// --- Splitting ----------------------------------------------------------------

// Every piece between separators, blanks kept; an empty text is one empty
// piece, and a separator at the end adds an empty last piece.
std::vector<std::string> Split(std::string_view s, char sep);

// --- Two digits -------------------------------------------------------------

// At least two digits, as "%02d" writes them: 5 -> "05", 2024 -> "2024", -5 -> "-5".
std::string TwoDigits(int v);
// The last two digits of a value (a year's "24" of 2024), as "%02d" writes v % 100.
std::string LastTwoDigits(int v);

// --- Whole numbers ------------------------------------------------------------

struct LeadingWholeOptions {
  bool skipTabs = false;  // leading TABs are skipped too, not only spaces
  bool sign = false;      // a leading '+' or '-' is read
  // Reading stops before a digit once the value is above this, so that an
  // endless row of digits cannot overflow (each caller's old bound is kept).
  long long stopAbove = 99999999999LL;
};

// The whole number at the start of a text after its leading blanks; 0 when
// there is none.
long long LeadingWhole(std::string_view s, const LeadingWholeOptions& o);

struct WholeNumberOptions {
  bool trimBlanks = false;  // spaces around the number are allowed
  bool sign = false;        // a leading '+' or '-' is allowed
  size_t maxDigits = 12;    // more digits than this is not a number
};

// True when the text is one whole number and nothing else; `value` is set
// only then.
bool WholeNumber(std::string_view s, long long& value, const WholeNumberOptions& o);

// True when every character is a digit; `emptyIs` is the answer for "".
bool AllDigits(std::string_view s, bool emptyIs);

// Reads the digits at `i` (none: false, `i` stays).  The value is held at
// `maxValue`; every digit is consumed and `i` moves past them.
bool DigitsAt(std::string_view s, size_t& i, int maxValue, int& out);

// --- Decimal numbers ----------------------------------------------------------

enum class Exponent {
  None,  // "1E3" reads 1
  E,     // 'e' or 'E', followed by digits
  EorD,  // also 'd' or 'D' ("2D-1"), as the old Val did
};

struct LeadingNumberOptions {
  Exponent exponent = Exponent::E;
  // Every space and TAB of the text is dropped before reading ("1 234" reads
  // 1234); otherwise only the leading ones are skipped.
  bool stripInnerBlanks = false;
};

// The decimal number at the start of a text, "." as the only decimal point
// whatever the locale: an optional sign, digits with at most one point, an
// optional exponent.  It stops at the first character that cannot go on;
// 0 when no digit starts the text.
double LeadingNumber(std::string_view s, const LeadingNumberOptions& o);

// --- Line breaks --------------------------------------------------------------

enum class Breaks {
  CrLfOnly,  // only CR LF pairs are replaced; a lone CR or LF stays
  Any,       // CR LF, CR and LF each become one marker
};

// A text made one line: each line break becomes `breakAs`.
inline std::string FlattenBreaks(std::string_view s, std::string_view breakAs, Breaks which) {
  if (which == Breaks::CrLfOnly ? s.find("\r\n") == std::string_view::npos
                                : s.find_first_of("\r\n") == std::string_view::npos) {
    return std::string(s);
  }
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool pair = c == '\r' && i + 1 < s.size() && s[i + 1] == '\n';
    if (pair || (which == Breaks::Any && (c == '\r' || c == '\n'))) {
      out += breakAs;
      if (pair) ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// --- Fifteen significant digits ---------------------------------------------

enum class ExpStyle {
  UpperE,       // "1E+20", "1E-05"
  LowerE,       // "1e+20", "1e-05"
  UpperEShort,  // "1E+20", "1E-5": no leading zeros in the exponent
};

// A number's text with up to 15 significant digits, as "%.15g" writes it,
// with `sep` in place of the decimal point.  NaN and infinities are written
// as "nan"/"inf", or as "0" when `nonFiniteAsZero`.
std::string Number15(double v, std::string_view sep, ExpStyle style, bool nonFiniteAsZero = false);

}  // namespace tools
