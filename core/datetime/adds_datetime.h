#pragma once
// AddsDateTime: the members of the utility class for time stamps, money,
// locale separators, pauses and minute texts.
//
// Dates are the suite's date-time value: days since 30 December 1899 00:00,
// the fraction being the time of day; 0 stands for "no time".  Amounts are
// `Currency`, a 64-bit count of ten-thousandths, never a double.  The user's
// regional settings are the POSIX locale of the environment (LC_NUMERIC for
// the separators, LC_TIME for the short-date order).
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/datetime/currency.h"

// The suite's date-time value.
struct DateTime {
  double serial = 0;

  constexpr DateTime() = default;
  constexpr explicit DateTime(double s) : serial(s) {}

  struct Parts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  };

  // Builds a date by the calendar's serial rules: a part beyond its range
  // carries into the next larger unit (month 13 is January of the next year,
  // day 0 the last day of the month before, hour 24 the next day).  A year
  // of 0 to 99 is taken as 2000-2029 / 1930-1999.  A result outside the
  // years 100 to 9999 throws AddsError (Overflow).
  static DateTime FromParts(long long year, long long month, long long day, long long hour = 0,
                            long long minute = 0, long long second = 0);
  // The same, answering instead of throwing: nothing for a result outside
  // the years 100 to 9999.
  static std::optional<DateTime> TryFromParts(long long year, long long month, long long day,
                                              long long hour = 0, long long minute = 0, long long second = 0);
  // The present local date and time, to the second.
  static DateTime Now();

  // Calendar parts, the time rounded to the nearest second.  Only
  // meaningful for a valid date (see IsValid).
  Parts Split() const;
  // Split's hour, minute and second, the date parts left as a new Parts
  // has them: for a reader of the time of day alone.
  Parts SplitTime() const;
  // A finite value within the years 100 to 9999.
  bool IsValid() const;
  // The serial's whole day of a day of the calendar (of the years 100 to
  // 9999): the days since 30 December 1899, negative before it.
  static long long DayNumber(int year, int month, int day);
  bool IsZero() const { return serial == 0; }

  friend constexpr auto operator<=>(DateTime, DateTime) = default;
};

class AddsDateTime {
 public:
  // --- Time stamps -------------------------------------------------------

  // The 14-digit stamp "yyyymmddhhnnss" of a date; an invalid value gives "".
  static std::string Var_DateToString(DateTime NewDate);
  // A text that reads as a date in the user's locale gives its stamp; any
  // other text comes back unchanged.
  static std::string Var_DateToString(const std::string& NewDate);
  // A number gives its text as the user's locale writes it.
  static std::string Var_DateToString(double NewDate);

  // Reads a stamp: 14 (or 13 and more) digits "yyyymmddhhnnss", or 12
  // characters "yymmddhhnnss" with the year 2000 + yy.  A longer text that is
  // not a number gives the present time; a shorter text gives the present
  // time when it is a date text, else 0.  A 12-character text whose parts
  // are not numbers, or parts that give no date in the years 100 to 9999,
  // throw AddsError (TypeMismatch / Overflow).
  static DateTime Var_StringToDate(const std::string& NewString);
  // The same reading, answering instead of throwing: nothing where
  // Var_StringToDate throws, its date (the present time and 0 included)
  // everywhere else.
  static std::optional<DateTime> ReadStamp(std::string_view text);
  // The parts of a 14-digit stamp of a day as the calendar has it (a day of
  // its month, of the years 100 to 9999, and a time of the day's own),
  // straight from its digits: ReadStamp reads it as a date of those very
  // parts.  Nothing for any other text.
  static std::optional<DateTime::Parts> PlainStampParts(std::string_view text);
  // ReadStamp of such a stamp, read at once; nothing for any other text.
  static std::optional<DateTime> ReadPlainStamp(std::string_view text);

  // True when the text is a date or time text in the user's locale: a short
  // date in the locale's order ("25/12/2011", "25-12-11", "25/12"; an order
  // that gives no date is tried with day and month swapped; a first part of
  // four digits is the year, "2011/12/25"), a time "10:30", "10:30:05",
  // optionally "AM"/"PM", or a date followed by a time.  Its value is left
  // in `value` when given.
  static bool Var_IsDate(const std::string& text, DateTime* value = nullptr);

  // --- Money ---------------------------------------------------------------

  // The amount text: optional "-", the whole part, and only when there are
  // decimals the user's decimal separator and up to four decimals without
  // trailing zeros.  Never a thousands separator.
  static std::string Var_CurrencyToString(Currency NewCurrency);

  // Turns every "," into "." (the user's separator is ".") or every "." into
  // "," (otherwise), leaves that text in the caller's variable and reads it
  // as an amount; more than four decimals round to the nearest, halves to
  // even.  A text that is no amount (empty, letters, two separators, and so
  // a thousands separator) gives 0.
  static Currency Var_StringToCurrency(std::string& NewString);
  // The amount a typed text stands for, read as Var_StringToCurrency reads
  // it ("." and "," both the decimal point, blanks around it, one sign,
  // more than four decimals rounded), or nothing when the text is no
  // amount: empty or blank, letters or an exponent ("1e30"), two
  // separators, or beyond what a Currency holds (twenty digits).
  static std::optional<Currency> ReadAmount(std::string_view text);
  // ReadAmount of the usual amount of the files, an optional "-", one to
  // fourteen digits and, after "." or ",", one to four decimals; nothing
  // for any other text.
  static std::optional<Currency> ReadPlainAmount(std::string_view text);

  // --- Regional settings -------------------------------------------------
  // Read from the environment once, at the first question; a program (or a
  // test) that changes its locale variables asks for them to be read again.
  static void ReloadUserLocale();

  static std::string Win_LocaleDecimalSeparator();
  // Its one character, for readers of many numbers.
  static char LocaleDecimalChar();
  // Empty when the locale groups no digits.
  static std::string Win_LocaleThousandsSeparator();
  static std::string Win_LocaleDateSeparator();
  // "dd/mm/yyyy", "mm/dd/yyyy" or "yyyy/mm/dd", always with "/" and "yyyy".
  static std::string Win_LocaleDateFormat();
  // The date order as above; the locale's date separator goes into the
  // argument.
  static std::string Win_LocaleDatePattern(std::string& separator);

  // --- Pauses and minute texts -------------------------------------------

  // Waits that many seconds (fractions allowed) on the monotonic clock,
  // letting the windows process their events all along; zero or less
  // returns after one yield.
  static void DateTime_PausaTimer(double Secs_interval);
  // Whole-second pause: ends on the n-th tick of the seconds clock after the
  // call, so it lasts between n - 1 and n seconds.
  static void DateTime_Pausa(long lAmtOfDelay);

  // Minutes as "HH:MM" (hours cut toward zero, each part below 10 with a
  // leading "0"; 6,000 minutes and more give three or more hour digits).
  // A negative span is "-" and the text of its size ("-00:05").
  static std::string DateTime_MinuteToTime(double minutes);
  // A text is read as a number in the user's locale; no number gives "00:00".
  static std::string DateTime_MinuteToTime(const std::string& minutes);
};
