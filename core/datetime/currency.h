#pragma once
// Currency: the suite's money, a 64-bit count of ten-thousandths.
#include <compare>
#include <cstdint>

// A fixed-point amount with four decimals.  Conversions from floating point
// keep the nearest amount, halves going to the even neighbour; a result
// beyond the 64-bit range throws AddsError (Overflow).
class Currency {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Currency() = default;
  // From a count of ten-thousandths (12.5 is 125000).
  static constexpr Currency FromRaw(std::int64_t tenThousandths) {
    Currency c;
    c.raw_ = tenThousandths;
    return c;
  }
  // From a whole number of units.
  static Currency FromInt(long long units);
  // Nearest amount, halves to even.  NaN, infinities and out-of-range values
  // throw AddsError (Overflow).
  static Currency FromDouble(double value);

  constexpr std::int64_t Raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / kScale; }

  friend constexpr auto operator<=>(Currency, Currency) = default;

  Currency operator-() const;
  Currency& operator+=(Currency other);
  Currency& operator-=(Currency other);
  friend Currency operator+(Currency a, Currency b) { return a += b; }
  friend Currency operator-(Currency a, Currency b) { return a -= b; }
  // Products and quotients are computed in double precision and then
  // converted, as the suite has always priced (kilometres x price a km).
  friend Currency operator*(Currency a, Currency b);
  friend Currency operator*(Currency a, double b);
  friend Currency operator/(Currency a, double b);

 private:
  std::int64_t raw_ = 0;
};
