// Currency's arithmetic: every overflow throws AddsError (Overflow).
#include "core/datetime/currency.h"

#include <cmath>

#include "core/base/adds_error.h"

namespace {

[[noreturn]] void Overflow() { throw AddsError(AddsError::Kind::Overflow, "Desbordamiento"); }

std::int64_t Checked(long long a, long long b, bool add) {
  long long r;
  // The builtins report overflow where plain signed arithmetic would be undefined; r is returned
  // only when the exact result fits.
  if (add ? __builtin_add_overflow(a, b, &r) : __builtin_sub_overflow(a, b, &r)) Overflow();
  return r;
}

}  // namespace

Currency Currency::FromInt(long long units) {
  long long r;
  if (__builtin_mul_overflow(units, static_cast<long long>(kScale), &r)) Overflow();
  return FromRaw(r);
}

Currency Currency::FromDouble(double value) {
  double scaled = value * static_cast<double>(kScale);
  if (!std::isfinite(scaled)) Overflow();
  // nearbyint rounds to nearest, halves to even, under the default mode.
  double r = std::nearbyint(scaled);
  // The upper bound is 2^63, one past the largest raw value, since INT64_MAX has no exact double;
  // -2^63 itself fits, hence the strict lower test.
  if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) Overflow();
  return FromRaw(static_cast<std::int64_t>(r));
}

Currency Currency::operator-() const {
  // INT64_MIN has no positive counterpart in 64 bits.
  if (raw_ == INT64_MIN) Overflow();
  return FromRaw(-raw_);
}

Currency& Currency::operator+=(Currency other) {
  // Checked throws before the assignment, so a failed sum leaves the amount unchanged.
  raw_ = Checked(raw_, other.raw_, true);
  return *this;
}

Currency& Currency::operator-=(Currency other) {
  raw_ = Checked(raw_, other.raw_, false);
  return *this;
}

// Working in units avoids scaling twice: 2.5 x 1.5 gives 3.75, stored as 37500.
Currency operator*(Currency a, Currency b) { return Currency::FromDouble(a.ToDouble() * b.ToDouble()); }
Currency operator*(Currency a, double b) { return Currency::FromDouble(a.ToDouble() * b); }
Currency operator/(Currency a, double b) { return Currency::FromDouble(a.ToDouble() / b); }
