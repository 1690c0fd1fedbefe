// The suite's date-time value and its 14-digit stamp.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "core/base/adds_error.h"
#include "core/base/text_tools.h"
#include "core/datetime/adds_datetime.h"
#include "core/datetime/datetime_locale.h"
#include "core/datetime/datetime_number.h"

using datetime_detail::CivilFromDays;
using datetime_detail::DaysFromCivil;

namespace {

const long long kEpoch = DaysFromCivil(1899, 12, 30);  // day 0 of the serial
const long long kFirstDay = DaysFromCivil(100, 1, 1) - kEpoch;
const long long kLastDay = DaysFromCivil(9999, 12, 31) - kEpoch;

// Day number and seconds of the day of a serial.  Before day 0 the fraction
// still counts forward from midnight (-1.25 is 29 December 1899, 06:00).
void Decompose(double serial, long long& day, long long& seconds) {
  double whole = std::trunc(serial);
  double frac = std::fabs(serial - whole);
  day = static_cast<long long>(whole);
  // The nearest second, a half rounded up (llround's rounding of a value
  // that is never negative, without its call): the part cut off by the
  // conversion is exact for any value of a day's seconds.
  const double exact = frac * 86400.0;
  seconds = static_cast<long long>(exact);
  if (exact - static_cast<double>(seconds) >= 0.5) ++seconds;
  if (seconds >= 86400) {
    seconds -= 86400;
    day += 1;
  }
}

double Compose(long long day, long long seconds) {
  double frac = static_cast<double>(seconds) / 86400.0;
  return day >= 0 ? static_cast<double>(day) + frac : static_cast<double>(day) - frac;
}

// A two-character stamp part as the platform's integer conversion reads it:
// blanks, a sign, digits, a decimal part rounded half to even.  Nothing for
// a part that is no number.
std::optional<long long> StampPart(const std::string& text) {
  datetime_detail::Decimal d;
  long long v = 0;
  if (!datetime_detail::ParseDecimal(text, datetime_detail::DecimalChar(), d) ||
      !datetime_detail::DecimalToInteger(d, v)) {
    return std::nullopt;
  }
  return v;
}

// The platform's numeric test: a decimal number with an optional exponent.
bool IsNumericText(const std::string& text) {
  std::string mantissa = text;
  size_t e = text.find_first_of("eE");
  if (e != std::string::npos) {
    mantissa = text.substr(0, e);
    std::string exp = text.substr(e + 1);
    while (!exp.empty() && exp.back() == ' ') exp.pop_back();
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.erase(0, 1);
    if (exp.empty() || exp.find_first_not_of("0123456789") != std::string::npos) return false;
    if (!mantissa.empty() && mantissa.back() == ' ') return false;
  }
  datetime_detail::Decimal d;
  return datetime_detail::ParseDecimal(mantissa, datetime_detail::DecimalChar(), d);
}

// The six parts of a stamp cut at `widths`, each read as a number: nothing,
// and why in `failure`, when a part is no number or the parts give no date.
std::optional<DateTime> TextParts(const std::string& text, const size_t (&widths)[6], long long yearBase,
                                  AddsError::Kind& failure) {
  long long parts[6];
  size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    std::optional<long long> part = StampPart(text.substr(at, widths[i]));
    if (!part) {
      failure = AddsError::Kind::TypeMismatch;
      return std::nullopt;
    }
    parts[i] = *part;
    at += widths[i];
  }
  std::optional<DateTime> d =
      DateTime::TryFromParts(yearBase + parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
  if (!d) failure = AddsError::Kind::Overflow;
  return d;
}

// The number of the digits from `from` on, as many of `len` as the text has.
int Digits(std::string_view text, size_t from, size_t len) {
  int v = 0;
  const size_t end = std::min(from + len, text.size());
  for (size_t i = from; i < end; ++i) v = v * 10 + (text[i] - '0');
  return v;
}

// A stamp of fourteen digits that names a calendar day's time as it
// stands: its parts, read eight characters at a time.
std::optional<DateTime::Parts> PlainParts(std::string_view t) {
  if (t.size() != 14) return std::nullopt;
  uint64_t head, tail;  // characters 0 to 7 and 6 to 13, the first in the lowest byte
  std::memcpy(&head, t.data(), 8);
  std::memcpy(&tail, t.data() + 6, 8);
  // A digit is a byte 0x30 to 0x39: its high half 3, and still 3 once 6 is
  // added (no byte carries into the next, none being above 0x3F + 6).
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kThrees = 0x3030303030303030ull,
                     kSixes = 0x0606060606060606ull;
  auto digits = [&](uint64_t w) { return (w & kHigh) == kThrees && ((w + kSixes) & kHigh) == kThrees; };
  if (!digits(head) || !digits(tail)) return std::nullopt;
  head -= kThrees;
  tail -= kThrees;
  auto at = [](uint64_t w, int i) { return static_cast<int>((w >> (8 * i)) & 0xFF); };
  auto two = [&at](uint64_t w, int i) { return at(w, i) * 10 + at(w, i + 1); };
  DateTime::Parts p;
  p.year = two(head, 0) * 100 + two(head, 2);
  p.month = two(head, 4);
  p.day = two(head, 6);
  p.hour = two(tail, 2);
  p.minute = two(tail, 4);
  p.second = two(tail, 6);
  if (p.year < 100 || p.month < 1 || p.month > 12 || p.day < 1 || p.hour >= 24 || p.minute >= 60 ||
      p.second >= 60)
    return std::nullopt;
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (p.day > kMonthDays[p.month - 1]) {
    const bool leap = p.year % 4 == 0 && (p.year % 100 != 0 || p.year % 400 == 0);
    if (!(p.month == 2 && leap && p.day == 29)) return std::nullopt;
  }
  return p;
}

DateTime FromPlainParts(const DateTime::Parts& p) {
  return DateTime(
      Compose(DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) - kEpoch,
              p.hour * 3600LL + p.minute * 60 + p.second));
}

// The stamp reading of Var_StringToDate: nothing, and why in `failure`,
// for a text that gives no date.
std::optional<DateTime> ReadStampText(std::string_view text, AddsError::Kind& failure) {
  const size_t n = text.size();
  if (n < 12) return AddsDateTime::Var_IsDate(std::string(text)) ? DateTime::Now() : DateTime();
  if (n == 12) return TextParts(std::string(text), {2, 2, 2, 2, 2, 2}, 2000, failure);
  if (tools::AllDigits(text, true)) {
    // The usual stamp, a day of the calendar as it stands: no part carries
    // into another, so its serial is had at once.
    if (const std::optional<DateTime::Parts> p = PlainParts(text)) return FromPlainParts(*p);
    // Any other stamp of plain digits: its parts read straight from them.
    const long long year = Digits(text, 0, 4), month = Digits(text, 4, 2), day = Digits(text, 6, 2),
                    hour = Digits(text, 8, 2), minute = Digits(text, 10, 2), second = Digits(text, 12, 2);
    std::optional<DateTime> d = DateTime::TryFromParts(year, month, day, hour, minute, second);
    if (!d) failure = AddsError::Kind::Overflow;
    return d;
  }
  const std::string t(text);
  if (!IsNumericText(t)) return DateTime::Now();
  return TextParts(t, {4, 2, 2, 2, 2, 2}, 0, failure);
}

}  // namespace

std::optional<DateTime> DateTime::TryFromParts(long long year, long long month, long long day, long long hour,
                                               long long minute, long long second) {
  if (year >= 0 && year <= 29)
    year += 2000;
  else if (year >= 30 && year <= 99)
    year += 1900;
  // Months carry into years, days into months, seconds into days.
  long long m0 = month - 1;
  long long yearCarry = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  year += yearCarry;
  m0 -= yearCarry * 12;
  if (year < 100 || year > 9999) return std::nullopt;
  long long total = (DaysFromCivil(year, static_cast<unsigned>(m0 + 1), 1) - kEpoch + day - 1) * 86400 +
                    hour * 3600 + minute * 60 + second;
  long long d = total >= 0 ? total / 86400 : -((86399 - total) / 86400);
  long long s = total - d * 86400;
  if (d < kFirstDay || d > kLastDay) return std::nullopt;
  return DateTime(Compose(d, s));
}

DateTime DateTime::FromParts(long long year, long long month, long long day, long long hour, long long minute,
                             long long second) {
  if (std::optional<DateTime> d = TryFromParts(year, month, day, hour, minute, second)) return *d;
  throw AddsError(AddsError::Kind::Overflow, "Desbordamiento");
}

DateTime DateTime::Now() {
  // The same clock as the file-name stamp: time() reads a coarser clock
  // that can still show the previous second.
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  ::localtime_r(&t, &tm);
  long long day = DaysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                                static_cast<unsigned>(tm.tm_mday)) -
                  kEpoch;
  return DateTime(Compose(day, tm.tm_hour * 3600LL + tm.tm_min * 60 + tm.tm_sec));
}

namespace {

// The day number and seconds of a serial within the years 100 to 9999.
bool DayAndSeconds(double serial, long long& day, long long& seconds) {
  if (!std::isfinite(serial)) return false;
  if (serial < static_cast<double>(kFirstDay) - 1 || serial > static_cast<double>(kLastDay) + 1) return false;
  Decompose(serial, day, seconds);
  return day >= kFirstDay && day <= kLastDay;
}

void SplitSeconds(long long seconds, DateTime::Parts& p) {
  p.hour = static_cast<int>(seconds / 3600);
  p.minute = static_cast<int>(seconds / 60 % 60);
  p.second = static_cast<int>(seconds % 60);
}

std::optional<DateTime::Parts> SplitValid(double serial) {
  long long day, seconds;
  if (!DayAndSeconds(serial, day, seconds)) return std::nullopt;
  DateTime::Parts p;
  CivilFromDays(day + kEpoch, p.year, p.month, p.day);
  SplitSeconds(seconds, p);
  return p;
}

}  // namespace

bool DateTime::IsValid() const {
  long long day, seconds;
  return DayAndSeconds(serial, day, seconds);
}

long long DateTime::DayNumber(int year, int month, int day) {
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch;
}

DateTime::Parts DateTime::Split() const { return SplitValid(serial).value_or(Parts()); }

DateTime::Parts DateTime::SplitTime() const {
  Parts p;
  long long day, seconds;
  if (DayAndSeconds(serial, day, seconds)) SplitSeconds(seconds, p);
  return p;
}

std::string AddsDateTime::Var_DateToString(DateTime NewDate) {
  const std::optional<DateTime::Parts> valid = SplitValid(NewDate.serial);
  if (!valid) return std::string();
  const DateTime::Parts& p = *valid;
  // Written two digits at a time: every service line carries five stamps.
  static constexpr auto kPairs = [] {
    std::array<char, 200> pairs{};
    for (int v = 0; v < 100; ++v) {
      pairs[2 * v] = static_cast<char>('0' + v / 10);
      pairs[2 * v + 1] = static_cast<char>('0' + v % 10);
    }
    return pairs;
  }();
  char out[14];
  auto put = [&out](int at, int value) { std::memcpy(out + at, &kPairs[2 * value], 2); };
  put(0, p.year / 100);  // the years 100 to 9999
  put(2, p.year % 100);
  put(4, p.month);
  put(6, p.day);
  put(8, p.hour);
  put(10, p.minute);
  put(12, p.second);
  return std::string(out, sizeof out);
}

std::string AddsDateTime::Var_DateToString(const std::string& NewDate) {
  DateTime value;
  if (Var_IsDate(NewDate, &value)) return Var_DateToString(value);
  return NewDate;
}

std::string AddsDateTime::Var_DateToString(double NewDate) {
  if (!std::isfinite(NewDate)) return std::string();
  return datetime_detail::FormatNumber(NewDate);
}

DateTime AddsDateTime::Var_StringToDate(const std::string& NewString) {
  AddsError::Kind failure = AddsError::Kind::TypeMismatch;
  if (std::optional<DateTime> d = ReadStampText(NewString, failure)) return *d;
  throw AddsError(failure,
                  failure == AddsError::Kind::Overflow ? "Desbordamiento" : "No coinciden los tipos");
}

std::optional<DateTime::Parts> AddsDateTime::PlainStampParts(std::string_view text) {
  return PlainParts(text);
}

std::optional<DateTime> AddsDateTime::ReadPlainStamp(std::string_view text) {
  if (const std::optional<DateTime::Parts> p = PlainParts(text)) return FromPlainParts(*p);
  return std::nullopt;
}

std::optional<DateTime> AddsDateTime::ReadStamp(std::string_view text) {
  AddsError::Kind failure;
  return ReadStampText(text, failure);
}
