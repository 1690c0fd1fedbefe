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

// Days from 1 January 1970 of a civil date, and back.
long long DaysFromCivil(long long y, unsigned m, unsigned d);
void CivilFromDays(long long z, int& y, int& m, int& d);

}  // namespace datetime_detail
