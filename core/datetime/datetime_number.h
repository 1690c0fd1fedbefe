#pragma once
// Helpers shared by the date, money and pause members: the locale-free
// decimal reading and writing and the civil-date arithmetic.
#include <string>
#include <string_view>

namespace datetime_detail {

// A plain decimal text: optional blanks, one optional leading sign, digits
// with at most one separator, optional blanks.  At least one digit.
struct Decimal {
  bool negative = false;
  std::string whole;     // digits before the separator (may be empty)
  std::string fraction;  // digits after it (may be empty)
};
bool ParseDecimal(std::string_view text, char separator, Decimal& out);

// The decimal rounded to a whole number, halves to even.  False when it
// does not fit a long long.
bool DecimalToInteger(const Decimal& d, long long& out);
double DecimalToDouble(const Decimal& d);

// A double as the user's locale writes a number: up to 15 significant
// digits, the user's decimal separator, "E" for an exponent.
std::string FormatNumber(double value);

// Days from 1 January 1970 of a civil date, and back (Howard Hinnant's
// civil calendar algorithms, proleptic Gregorian): inline, as every stamp
// read or written takes one.
inline long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

inline void CivilFromDays(long long z, int& y, int& m, int& d) {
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
