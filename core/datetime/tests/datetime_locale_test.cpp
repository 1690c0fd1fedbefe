#include <gtest/gtest.h>
#include <locale.h>

#include <string>

#include "core/adds_core.h"
#include "datetime_locale_support.h"

namespace {

struct LocaleFacts {
  const char* locale;
  const char* decimal;
  const char* thousands;
  const char* dateSeparator;
  const char* dateOrder;
};

}  // namespace

TEST(LocaleSeparators, ReadFromTheEnvironmentsLocale) {
  const LocaleFacts cases[] = {
      {"es_ES.UTF-8", ",", ".", "/", "dd/mm/yyyy"},
      {"en_US.UTF-8", ".", ",", "/", "mm/dd/yyyy"},
      // A locale that groups no digits: formatting 1234 would give "1234.00",
      // whose sixth character is a digit.
      {"C", ".", "", "/", "mm/dd/yyyy"},
  };
  for (const auto& c : cases) {
    ScopedLocale scoped(c.locale);
    EXPECT_EQ(AddsCore::Win_LocaleDecimalSeparator(), c.decimal) << c.locale;
    EXPECT_EQ(AddsCore::Win_LocaleThousandsSeparator(), c.thousands) << c.locale;
    EXPECT_EQ(AddsCore::Win_LocaleDateSeparator(), c.dateSeparator) << c.locale;
    EXPECT_EQ(AddsCore::Win_LocaleDateFormat(), c.dateOrder) << c.locale;
    std::string sep = "sin tocar";
    EXPECT_EQ(AddsCore::Win_LocaleDatePattern(sep), c.dateOrder) << c.locale;
    EXPECT_EQ(sep, c.dateSeparator) << c.locale;
  }
}

TEST(LocaleSeparators, FollowTheLocaleCTestSet) {
  if (CommaLocale()) {
    EXPECT_EQ(AddsCore::Win_LocaleDecimalSeparator(), ",");
    EXPECT_EQ(AddsCore::Win_LocaleDateFormat(), "dd/mm/yyyy");
  } else {
    EXPECT_EQ(AddsCore::Win_LocaleDecimalSeparator(), ".");
    EXPECT_EQ(AddsCore::Win_LocaleDateFormat(), "mm/dd/yyyy");
  }
}

TEST(LocaleSeparators, LeaveTheProcessLocaleAlone) {
  // Reading the user's settings must not switch the C library to them:
  // other code parses "1.5" with strtod and writes numbers with printf.
  std::string before = ::setlocale(LC_ALL, nullptr);
  ScopedLocale scoped("es_ES.UTF-8");
  EXPECT_EQ(AddsCore::Win_LocaleDecimalSeparator(), ",");
  std::string text = "1.5";
  EXPECT_EQ(AddsCore::Var_StringToCurrency(text).Raw(), 15000);
  EXPECT_EQ(::setlocale(LC_ALL, nullptr), before);
}

TEST(LocaleSeparators, AreReadOnceAndAgainOnlyWhenAsked) {
  ScopedLocale scoped("es_ES.UTF-8");
  ::setenv("LC_ALL", "en_US.UTF-8", 1);
  // The environment changed, but nobody asked: the settings read stay.
  EXPECT_EQ(AddsCore::Win_LocaleDecimalSeparator(), ",");
  EXPECT_EQ(AddsCore::Win_LocaleDateFormat(), "dd/mm/yyyy");
  std::string text = "12.5";
  AddsCore::Var_StringToCurrency(text);
  EXPECT_EQ(text, "12,5");
  AddsCore::ReloadUserLocale();
  EXPECT_EQ(AddsCore::Win_LocaleDecimalSeparator(), ".");
  EXPECT_EQ(AddsCore::Win_LocaleThousandsSeparator(), ",");
  EXPECT_EQ(AddsCore::Win_LocaleDateFormat(), "mm/dd/yyyy");
  text = "12,5";
  AddsCore::Var_StringToCurrency(text);
  EXPECT_EQ(text, "12.5");
}
