#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/adds_core.h"
#include "core/base/adds_error.h"
#include "datetime_locale_support.h"

namespace {

Currency Raw(std::int64_t r) { return Currency::FromRaw(r); }

// The text as the user's locale writes it: "," turned into the separator.
std::string Local(std::string s, char sep) {
  for (char& c : s)
    if (c == ',') c = sep;
  return s;
}

}  // namespace

TEST(CurrencyValue, ConversionsKeepTheNearestHalvesToEven) {
  const std::pair<double, std::int64_t> cases[] = {
      // 1/32 and 3/32 are exact ties at the fourth decimal.
      {12.5, 125000},     {0.03125, 312},    {0.09375, 938},
      {-0.03125, -312},   {0.00025, 2},      {1.23456, 12346},
      {-1.23454, -12345}, {0.1 + 0.2, 3000}, {1e14, 1000000000000000000},
  };
  for (const auto& [value, raw] : cases) EXPECT_EQ(Currency::FromDouble(value).Raw(), raw) << value;
  EXPECT_THROW(Currency::FromDouble(1e15), AddsError);
  EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), AddsError);
  EXPECT_EQ(Currency::FromInt(21).Raw(), 210000);
}

TEST(CurrencyValue, ArithmeticIsExactAndOverflowIsReported) {
  Currency tenth = Raw(1000);
  Currency sum;
  for (int i = 0; i < 1000; ++i) sum += tenth;  // no drift, unlike a double
  EXPECT_EQ(sum, Currency::FromInt(100));
  EXPECT_EQ(sum - tenth, Raw(999000));
  EXPECT_EQ(-tenth, Raw(-1000));
  EXPECT_LT(-tenth, tenth);
  // Kilometres by price a kilometre, and 21 % of a sum.
  EXPECT_EQ(Currency::FromDouble(12.5) * Currency::FromDouble(0.35), Raw(43750));
  EXPECT_EQ(Currency::FromDouble(123.45) / 100 * 21, Raw(259245));
  EXPECT_THROW(Raw(INT64_MAX) + Raw(1), AddsError);
  EXPECT_THROW(Raw(INT64_MIN) - Raw(1), AddsError);
  EXPECT_THROW(-Raw(INT64_MIN), AddsError);
  EXPECT_THROW(Currency::FromInt(1000000000000000LL), AddsError);
}

TEST(AmountText, WritesPlainDecimalsInTheUsersSeparator) {
  const std::pair<std::int64_t, std::string> cases[] = {
      {125000, "12,5"},
      {120000, "12"},
      {0, "0"},
      {-5, "-0,0005"},
      {10, "0,001"},
      {12345678, "1234,5678"},
      {-32500, "-3,25"},
      {INT64_MAX, "922337203685477,5807"},
      {INT64_MIN, "-922337203685477,5808"},
  };
  char sep = CommaLocale() ? ',' : '.';
  for (const auto& [raw, text] : cases) EXPECT_EQ(AddsCore::Var_CurrencyToString(Raw(raw)), Local(text, sep));
}

TEST(AmountText, ReadsEitherSeparatorAndWritesTheUsersBack) {
  struct Case {
    const char* text;
    std::int64_t raw;
    const char* written;  // with "," standing for the user's separator
    bool amount;          // ReadAmount gives the amount; false: none
  } cases[] = {
      {"12.5", 125000, "12,5", true},
      {"12,5", 125000, "12,5", true},
      {"12", 120000, "12", true},
      {"00.00", 0, "00,00", true},
      {"-3,25", -32500, "-3,25", true},
      {"+2", 20000, "+2", true},
      {",5", 5000, ",5", true},
      {"7.", 70000, "7,", true},
      {"  7 ", 70000, "  7 ", true},
      {"0.00005", 0, "0,00005", true},  // more than four decimals: halves to even
      {"0.00015", 2, "0,00015", true},
      {"0.000250001", 3, "0,000250001", true},
      {"1.23456", 12346, "1,23456", true},
      {"922337203685477.5807", INT64_MAX, "922337203685477,5807", true},
      {"922337203685477.5808", 0, "922337203685477,5808", false},
      {"1.234,50", 0, "1,234,50", false},  // thousands separators are not read
      {"1,234.50", 0, "1,234,50", false},
      {"", 0, "", false},
      {",", 0, ",", false},
      {"-", 0, "-", false},
      {"abc", 0, "abc", false},
      {"12 5", 0, "12 5", false},
      {"1e3", 0, "1e3", false},
      {"--1", 0, "--1", false},
      {"1o5", 0, "1o5", false},
      {"1e30", 0, "1e30", false},
      {"12345678901234567890", 0, "12345678901234567890", false},
      {"   ", 0, "   ", false},
  };
  for (const char* locale : {"es_ES.UTF-8", "en_US.UTF-8", "C"}) {
    ScopedLocale scoped(locale);
    char sep = AddsCore::Win_LocaleDecimalSeparator()[0];
    for (const auto& c : cases) {
      std::string text = c.text;
      EXPECT_EQ(AddsCore::Var_StringToCurrency(text).Raw(), c.raw) << locale << " " << c.text;
      EXPECT_EQ(text, Local(c.written, sep)) << locale << " " << c.text;
      const std::optional<Currency> amount = AddsCore::ReadAmount(c.text);
      EXPECT_EQ(amount.has_value(), c.amount) << locale << " " << c.text;
      if (amount) {
        EXPECT_EQ(amount->Raw(), c.raw) << locale << " " << c.text;
      }
    }
  }
}

// The usual amount texts are read by a short way: each reads as the same
// text with a blank before it, which only the general reading takes.
TEST(AmountText, ThePlainFormReadsAsTheGeneralReadingReadsIt) {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "7",
                                    "0.5",
                                    "12,25",
                                    "-3.1415",
                                    "99999999999999",
                                    "99999999999999.9999",
                                    "-99999999999999,9999",
                                    "100000000000000",
                                    "1.23456",
                                    "1.",
                                    ".5",
                                    "-",
                                    "1,2,3",
                                    "007.10",
                                    "1.0000",
                                    "-.5"};
  for (long long v = -100000; v <= 100000; v += 997) {
    for (int decimals = 0; decimals <= 5; ++decimals) {
      std::string t = std::to_string(v < 0 ? -v : v);
      if (decimals > 0) t.insert(t.size() > static_cast<size_t>(decimals) ? t.size() - decimals : 0, ".");
      if (!t.empty() && t[0] == '.') t.insert(0, "0");
      texts.push_back((v < 0 ? "-" : "") + t);
      std::replace(t.begin(), t.end(), '.', ',');
      texts.push_back(t);
    }
  }
  for (const char* locale : {"es_ES.UTF-8", "en_US.UTF-8", "C"}) {
    ScopedLocale scoped(locale);
    for (const std::string& t : texts) {
      const std::optional<Currency> plain = AddsCore::ReadAmount(t), general = AddsCore::ReadAmount(" " + t);
      ASSERT_EQ(plain.has_value(), general.has_value()) << locale << " " << t;
      if (plain) {
        ASSERT_EQ(plain->Raw(), general->Raw()) << locale << " " << t;
      }
    }
  }
}

TEST(AmountText, EveryWrittenAmountReadsBack) {
  for (const char* locale : {"es_ES.UTF-8", "en_US.UTF-8", "C"}) {
    ScopedLocale scoped(locale);
    for (std::int64_t raw = -2000003; raw < 2000003; raw += 7919) {
      std::string text = AddsCore::Var_CurrencyToString(Raw(raw));
      ASSERT_EQ(AddsCore::Var_StringToCurrency(text).Raw(), raw) << locale << " " << text;
    }
  }
}
