#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <optional>
#include <tuple>

#include "core/adds_core.h"
#include "core/base/adds_error.h"
#include "datetime_locale_support.h"

namespace {

DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromParts(y, mo, d, h, mi, s);
}

std::string Stamp(const DateTime& t) { return AddsCore::Var_DateToString(t); }

// Within a few seconds of now (the clock may tick during the call).
bool IsNow(DateTime t) {
  double now = DateTime::Now().serial;
  return std::fabs(t.serial - now) < 5.0 / 86400.0;
}

}  // namespace

TEST(DateTimeValue, SerialDaysFromTheEndOf1899) {
  EXPECT_EQ(At(1899, 12, 30).serial, 0.0);
  EXPECT_EQ(At(1899, 12, 31).serial, 1.0);
  EXPECT_EQ(At(1900, 3, 1).serial, 61.0);  // 1900 is no leap year
  EXPECT_EQ(At(2011, 12, 25).serial, 40902.0);
  EXPECT_DOUBLE_EQ(At(2011, 12, 25, 18).serial, 40902.75);
  // Before day 0 the fraction still counts forward from midnight.
  EXPECT_DOUBLE_EQ(At(1899, 12, 29, 6).serial, -1.25);
  DateTime::Parts p = DateTime(-1.25).Split();
  EXPECT_EQ(p.year, 1899);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.hour, 6);
  EXPECT_THROW(At(10000, 1, 1), AddsError);
  EXPECT_THROW(At(9999, 12, 31, 24), AddsError);
  EXPECT_FALSE(DateTime(std::numeric_limits<double>::quiet_NaN()).IsValid());
  // A day's number is its midnight's serial, before day 0 too.
  for (const auto& [y, m, d] : {std::tuple{1899, 12, 30},
                                {1899, 12, 31},
                                {1899, 12, 29},
                                {1900, 3, 1},
                                {100, 1, 1},
                                {9999, 12, 31},
                                {2024, 2, 29},
                                {1600, 2, 29}})
    EXPECT_EQ(static_cast<double>(DateTime::DayNumber(y, m, d)), At(y, m, d).serial)
        << y << "-" << m << "-" << d;
}

// The time of day alone is the time that the whole split gives, midnight
// for a value that is no date, and a second rounded up into the next day
// is midnight of it.
TEST(DateTimeValue, SplitTimeIsTheTimeOfTheWholeSplit) {
  const double values[] = {0,
                           0.5,
                           -1.25,
                           40902.75,
                           40902.999999,
                           40902.0000057,
                           -657434.5,
                           2958465.9,
                           2958466,
                           -657435,
                           1e12,
                           -0.999999999,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double v : values) {
    const DateTime::Parts whole = DateTime(v).Split(), time = DateTime(v).SplitTime();
    EXPECT_EQ(std::make_tuple(time.hour, time.minute, time.second),
              std::make_tuple(whole.hour, whole.minute, whole.second))
        << v;
    const DateTime::Parts none;
    EXPECT_EQ(std::make_tuple(time.year, time.month, time.day),
              std::make_tuple(none.year, none.month, none.day));
  }
  EXPECT_EQ(DateTime(40902.999999).SplitTime().hour, 0);
  EXPECT_EQ(DateTime(40902.75).SplitTime().hour, 18);
  // The second is the nearest one, a half rounded up, on either side of
  // day 0 and at the end of the range.
  for (double day : {40902.0, -3000.0, 2958465.0, 0.0}) {
    for (long long s = 0; s < 86400; s += 997) {
      for (double part : {0.0, 0.25, 0.5, 0.4999, 0.5001, 0.75}) {
        const double frac = (static_cast<double>(s) + part) / 86400.0;
        const double serial = day >= 0 ? day + frac : day - frac;
        long long want = std::llround(std::fabs(serial - std::trunc(serial)) * 86400.0);
        if (want >= 86400) want = 0;
        const DateTime::Parts p = DateTime(serial).SplitTime();
        ASSERT_EQ(p.hour * 3600LL + p.minute * 60 + p.second, want) << std::setprecision(17) << serial;
      }
    }
  }
}

// A stamp of fourteen digits gives the date its parts make, carried as the
// calendar's rules carry them, whether the parts stand in their ranges
// (read at once) or not; PlainStampParts gives the parts exactly when they
// stand in their ranges, and the date read splits into them.
TEST(DateTimeValue, AStampOfDigitsIsTheDateOfItsParts) {
  for (long long year : {0LL, 29LL, 30LL, 99LL, 100LL, 999LL, 1000LL, 1600LL, 1899LL, 1900LL, 2000LL, 2011LL,
                         2012LL, 9999LL}) {
    for (long long month = 0; month <= 13; ++month) {
      for (long long day : {0LL, 1LL, 9LL, 28LL, 29LL, 30LL, 31LL, 32LL, 99LL}) {
        for (long long hour : {0LL, 9LL, 23LL, 24LL}) {
          for (long long minute : {0LL, 59LL, 60LL}) {
            for (long long second : {0LL, 30LL, 59LL, 60LL, 99LL}) {
              char text[15];
              std::snprintf(text, sizeof text, "%04lld%02lld%02lld%02lld%02lld%02lld", year, month, day, hour,
                            minute, second);
              const std::optional<DateTime> want =
                  DateTime::TryFromParts(year, month, day, hour, minute, second);
              const std::optional<DateTime> got = AddsCore::ReadStamp(text);
              ASSERT_EQ(got.has_value(), want.has_value()) << text;
              if (got) {
                ASSERT_EQ(got->serial, want->serial) << text;
              }
              const int monthDays = month == 2
                                        ? (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 29 : 28)
                                    : month == 4 || month == 6 || month == 9 || month == 11 ? 30
                                                                                            : 31;
              const bool inRanges = year >= 100 && month >= 1 && month <= 12 && day >= 1 &&
                                    day <= monthDays && hour < 24 && minute < 60 && second < 60;
              const std::optional<DateTime::Parts> parts = AddsCore::PlainStampParts(text);
              ASSERT_EQ(parts.has_value(), inRanges) << text;
              const std::optional<DateTime> plain = AddsCore::ReadPlainStamp(text);
              ASSERT_EQ(plain.has_value(), inRanges) << text;
              if (plain) {
                EXPECT_EQ(plain->serial, got->serial) << text;
              }
              if (parts) {
                const DateTime::Parts split = got->Split();
                EXPECT_EQ(
                    std::tie(parts->year, parts->month, parts->day, parts->hour, parts->minute,
                             parts->second),
                    std::tie(split.year, split.month, split.day, split.hour, split.minute, split.second))
                    << text;
              }
            }
          }
        }
      }
    }
  }
  // Texts of fourteen characters that are not all digits, and stamps of
  // another length, are no plain stamp.
  for (const char* text : {"2011122510300x", "+0111225103005", " 0111225103005", "2011-12-25 103",
                           "2011122510300\xb5", "201112251030", "201112251030055", ""}) {
    EXPECT_EQ(AddsCore::PlainStampParts(text), std::nullopt) << text;
    EXPECT_EQ(AddsCore::ReadPlainStamp(text), std::nullopt) << text;
  }
}

TEST(DateTimeValue, TryFromPartsAnswersWhereFromPartsThrows) {
  struct Case {
    long long year, month, day, hour;
    bool date;
  } cases[] = {
      {2011, 12, 25, 18, true}, {11, 12, 25, 0, true},     {100, 1, 1, 0, true},    {9999, 12, 31, 23, true},
      {2011, 13, 1, 0, true},   {10000, 1, 1, 0, false},   {99, 1, 1, 0, true},     {-1, 12, 25, 0, false},
      {100, 1, 0, 0, false},    {9999, 12, 31, 24, false}, {9999, 13, 1, 0, false},
  };
  for (const Case& c : cases) {
    const std::optional<DateTime> read = DateTime::TryFromParts(c.year, c.month, c.day, c.hour);
    ASSERT_EQ(read.has_value(), c.date) << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
    if (c.date)
      EXPECT_EQ(*read, DateTime::FromParts(c.year, c.month, c.day, c.hour)) << c.year;
    else
      EXPECT_THROW(DateTime::FromParts(c.year, c.month, c.day, c.hour), AddsError) << c.year;
  }
}

TEST(DateTimeStamp, WritesFourteenDigits) {
  const std::pair<DateTime, std::string> cases[] = {
      {At(2011, 12, 25, 10, 30, 5), "20111225103005"},
      {At(2012, 1, 1), "20120101000000"},
      {DateTime(), "18991230000000"},
      {At(100, 1, 1, 23, 59, 59), "01000101235959"},
      {At(9999, 12, 31, 23, 59, 59), "99991231235959"},
      // A time a hair below the next second rounds to it.
      {DateTime(At(2011, 12, 25, 10, 30, 5).serial + 0.9999 / 86400), "20111225103006"},
      {DateTime(At(2011, 12, 31, 23, 59, 59).serial + 0.9999 / 86400), "20120101000000"},
      {DateTime(std::numeric_limits<double>::infinity()), ""},
      {DateTime(1e12), ""},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(Stamp(value), text) << value.serial;
}

TEST(DateTimeStamp, TextsAndNumbersGiven) {
  EXPECT_EQ(AddsCore::Var_DateToString(std::string(CommaLocale() ? "25/12/2011" : "12/25/2011")),
            "20111225000000");
  EXPECT_EQ(AddsCore::Var_DateToString(std::string("25/12/2011 10:30:05")), "20111225103005");
  EXPECT_EQ(AddsCore::Var_DateToString(std::string("no es fecha")), "no es fecha");
  EXPECT_EQ(AddsCore::Var_DateToString(std::string("20111225103005")), "20111225103005");
  EXPECT_EQ(AddsCore::Var_DateToString(std::string()), "");
  EXPECT_EQ(AddsCore::Var_DateToString(12.5), CommaLocale() ? "12,5" : "12.5");
  EXPECT_EQ(AddsCore::Var_DateToString(3.0), "3");
}

TEST(DateTimeStamp, ReadsTheStampForms) {
  const std::pair<std::string, DateTime> cases[] = {
      {"20111225103005", At(2011, 12, 25, 10, 30, 5)},
      {"111225103005", At(2011, 12, 25, 10, 30, 5)},
      {"18991230000000", DateTime()},
      {"20111325103005", At(2012, 1, 25, 10, 30, 5)},   // month 13 carries over
      {"20111200103005", At(2011, 11, 30, 10, 30, 5)},  // day 0 is the day before
      {"20111231240000", At(2012, 1, 1)},               // hour 24
      {"20110228236060", At(2011, 3, 1, 0, 1, 0)},
      {"20120001000000", At(2011, 12, 1)},                 // month 0
      {"2011122510300", At(2011, 12, 25, 10, 30, 0)},      // 13 digits: seconds from one
      {"20111225103005999", At(2011, 12, 25, 10, 30, 5)},  // past the 14th ignored
      {"000000000000", At(1999, 11, 30)},
      {"00000000000000", At(1999, 11, 30)},  // year 0 as two-digit 2000
      // A number that is not plain digits is cut the same way: " 201" is
      // the year 201, and hour 51 carries into the days.
      {" 2011122510300", At(201, 11, 24, 3, 3, 0)},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(AddsCore::Var_StringToDate(text), value) << text;
  }
}

TEST(DateTimeStamp, OtherTextsGiveNowOrZero) {
  std::string shortDate = CommaLocale() ? "25/12/2011" : "12/25/2011";
  EXPECT_TRUE(IsNow(AddsCore::Var_StringToDate(shortDate)));  // the present, not that date
  EXPECT_TRUE(IsNow(AddsCore::Var_StringToDate("10:30")));
  EXPECT_TRUE(IsNow(AddsCore::Var_StringToDate("abcdefghijklm")));
  EXPECT_TRUE(IsNow(AddsCore::Var_StringToDate("2011-12-25 10:30:05")));
  for (const char* zero : {"", "abc", "31/02/2011", "1234"}) {
    EXPECT_EQ(AddsCore::Var_StringToDate(zero), DateTime()) << zero;
  }
}

TEST(DateTimeStamp, MalformedStampsFailToTheCaller) {
  for (const char* bad : {"1112251030xx", "abcdefghijkl", "11-12-251030", "      103005"}) {
    EXPECT_THROW(AddsCore::Var_StringToDate(bad), AddsError) << bad;
  }
  // Numbers whose parts give no date in the calendar's range.
  for (const char* bad : {"99999999999999", "99991231999999"}) {
    try {
      AddsCore::Var_StringToDate(bad);
      ADD_FAILURE() << bad;
    } catch (const AddsError& e) {
      EXPECT_EQ(e.kind(), AddsError::Kind::Overflow) << bad;
    }
  }
}

TEST(DateTimeStamp, ReadStampAnswersWhereTheReaderThrows) {
  // A date, the present time or 0: the same value from both forms.
  for (const char* text : {"20111225103005", "111225103005", "18991230000000", "20111325103005",
                           "2011122510300", "20111225103005999", " 2011122510300", "", "abc", "1234"}) {
    const std::optional<DateTime> read = AddsCore::ReadStamp(text);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(*read, AddsCore::Var_StringToDate(text)) << text;
  }
  for (const char* text : {"abcdefghijklm", "10:30", "2011-12-25 10:30:05"}) {
    const std::optional<DateTime> read = AddsCore::ReadStamp(text);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_TRUE(IsNow(*read)) << text;
  }
  // No date: nothing, where the throwing form names the reason.
  const std::pair<const char*, AddsError::Kind> none[] = {
      {"1112251030xx", AddsError::Kind::TypeMismatch},  // twelve characters, a part no number
      {"abcdefghijkl", AddsError::Kind::TypeMismatch},
      {"      103005", AddsError::Kind::TypeMismatch},
      {"1e+11225103005", AddsError::Kind::TypeMismatch},  // a number whose year part is none
      {"99999999999999", AddsError::Kind::Overflow},      // digits past the year 9999
      {"99991231999999", AddsError::Kind::Overflow},
      {"-0011225103005", AddsError::Kind::Overflow},  // a number whose year is -1
  };
  for (const auto& [text, kind] : none) {
    EXPECT_EQ(AddsCore::ReadStamp(text), std::nullopt) << text;
    try {
      AddsCore::Var_StringToDate(text);
      ADD_FAILURE() << text;
    } catch (const AddsError& e) {
      EXPECT_EQ(e.kind(), kind) << text;
    }
  }
}

TEST(DateTimeStamp, EveryWrittenStampReadsBack) {
  // One stamp a few hours and seconds apart across two centuries.
  for (double serial = -500.0; serial < 80000.0; serial += 3.1234567) {
    std::string s = Stamp(DateTime(serial));
    ASSERT_EQ(s.size(), 14u);
    DateTime back = AddsCore::Var_StringToDate(s);
    ASSERT_EQ(Stamp(back), s);
    // (-1, 0) and (0, 1) name the same times of 30 December 1899.
    if (serial >= 0) {
      ASSERT_LT(std::fabs(back.serial - serial), 1.0 / 86400) << s;
    }
  }
}

TEST(DateText, ShortFormsTakeTheCurrentYearOrTheFirstDay) {
  ScopedLocale scoped("es_ES.UTF-8");
  std::string year = std::to_string(DateTime::Now().Split().year);
  DateTime value;
  ASSERT_TRUE(AddsCore::Var_IsDate("25/12", &value));
  EXPECT_EQ(Stamp(value), year + "1225000000");
  ASSERT_TRUE(AddsCore::Var_IsDate("12/2011", &value));
  EXPECT_EQ(Stamp(value), "20111201000000");
  EXPECT_FALSE(AddsCore::Var_IsDate("13/2011"));
  EXPECT_FALSE(AddsCore::Var_IsDate("25/"));
}

TEST(DateText, ReadsDatesAndTimesInTheUsersOrder) {
  struct Case {
    const char* locale;
    const char* text;
    bool isDate;
    const char* stamp;
  } cases[] = {
      {"es_ES.UTF-8", "25/12/2011", true, "20111225000000"},
      {"es_ES.UTF-8", "03/04/2011", true, "20110403000000"},
      {"en_US.UTF-8", "03/04/2011", true, "20110304000000"},
      {"es_ES.UTF-8", "12/25/2011", true, "20111225000000"},  // no month 25: swapped
      {"en_US.UTF-8", "25/12/2011", true, "20111225000000"},
      {"es_ES.UTF-8", "25-12-11", true, "20111225000000"},
      {"es_ES.UTF-8", "1/2/45", true, "19450201000000"},
      {"es_ES.UTF-8", "2011/12/25", true, "20111225000000"},
      {"en_US.UTF-8", "2011-12-25 10:30", true, "20111225103000"},
      {"es_ES.UTF-8", " 25/12/2011  10:30:05 ", true, "20111225103005"},
      {"es_ES.UTF-8", "10:30:05", true, "18991230103005"},
      {"en_US.UTF-8", "10:30:05 PM", true, "18991230223005"},
      {"en_US.UTF-8", "12:00 AM", true, "18991230000000"},
      {"en_US.UTF-8", "12/25/2011 12:15:00 PM", true, "20111225121500"},
      {"es_ES.UTF-8", "29/02/2012", true, "20120229000000"},
      {"es_ES.UTF-8", "29/02/2011", false, ""},
      {"es_ES.UTF-8", "32/12/2011", false, ""},
      {"es_ES.UTF-8", "25/13/2011", false, ""},
      {"es_ES.UTF-8", "25/12/2011 24:00", false, ""},
      {"es_ES.UTF-8", "25/12/2011 10:60", false, ""},
      {"en_US.UTF-8", "13:00 PM", false, ""},
      {"es_ES.UTF-8", "25/12-2011", false, ""},
      {"es_ES.UTF-8", "25/12/2011x", false, ""},
      {"es_ES.UTF-8", "10.30.05", false, ""},
      {"es_ES.UTF-8", "20111225103005", false, ""},
      {"es_ES.UTF-8", "1234", false, ""},
      {"es_ES.UTF-8", "", false, ""},
      {"es_ES.UTF-8", "abc", false, ""},
  };
  for (const auto& c : cases) {
    ScopedLocale scoped(c.locale);
    DateTime value;
    EXPECT_EQ(AddsCore::Var_IsDate(c.text, &value), c.isDate) << c.locale << " " << c.text;
    if (c.isDate) {
      EXPECT_EQ(Stamp(value), c.stamp) << c.locale << " " << c.text;
    }
  }
}
