/*
 * Pins the text helpers of namespace tools with tables of cases: a row holds an input and the
 * result expected under each rule or option set, and a loop runs it through the matching calls.
 * Rows whose columns differ are the ones that tell the rules apart, so look there first when a
 * rule changes. The loops stream the input into the failure message, which identifies the failing
 * row. The tests share no state and need no order.
 */
#include "core/base/text_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(TextToolsTrim, BlanksAreSpacesOnly) {
  struct Case {
    std::string text, both, left, right;
  };
  // Any character but a space stops the trimming: in " a\r\n" the right trim removes nothing
  // because LF comes last, while " \r " loses both spaces and keeps the CR.
  const Case cases[] = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"a", "a", "a", "a"},
      {"  a b  ", "a b", "a b  ", "  a b"},
      // TAB, CR and LF are not blanks.
      {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
      {" a\r\n", "a\r\n", "a\r\n", " a\r\n"},
      {" \r ", "\r", "\r ", " \r"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tools::TrimBlanks(c.text), c.both) << '[' << c.text << ']';
    EXPECT_EQ(tools::TrimBlanksView(c.text), c.both) << '[' << c.text << ']';
    EXPECT_EQ(tools::TrimLeftBlanks(c.text), c.left) << '[' << c.text << ']';
    EXPECT_EQ(tools::TrimRightBlanks(c.text), c.right) << '[' << c.text << ']';
  }
}

TEST(TextToolsTrim, OwnCharacterSets) {
  struct Case {
    std::string text, left, right, out;
  };
  // The two sets apply separately, left first: "  ;;" loses its spaces to the left set and then
  // both ';' to the right one, but ";a;" keeps its first ';' because only the right set holds it.
  const Case cases[] = {
      {" \tname\r ", " \t\r", " \t\r", "name"},
      {"\r\n", " \t\r", " \t\r", "\n"},
      {"", " ", " ", ""},
      // A lease line: blanks at the start, ';', blanks and CR at the end.
      {"\t option x;\r", " \t", "; \r", "option x"},
      {"  ;;", " \t", "; \r", ""},
      {";a;", " \t", "; \r", ";a"},
  };
  for (const auto& c : cases) EXPECT_EQ(tools::TrimCharsView(c.text, c.left, c.right), c.out) << c.text;
  EXPECT_EQ(tools::TrimChars("\t a \r", " \t\r"), "a");
}

TEST(TextToolsSplit, KeepsBlanksAndEmptyPieces) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text;
    V parts;
  };
  // There is one piece more than there are separators: "a;;b;" has three, so four pieces.
  const Case cases[] = {
      {"", {""}},          {"a", {"a"}},
      {"a;b", {"a", "b"}}, {" a ; b ", {" a ", " b "}},
      {";", {"", ""}},     {"a;;b;", {"a", "", "b", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(tools::Split(c.text, ';'), c.parts) << c.text;
}

TEST(TextToolsTwoDigits, BothRules) {
  struct Case {
    int v;
    std::string two, lastTwo;
  };
  // The remainder keeps the sign in C++, so -5 % 100 is -5, and "%02d" counts the minus in its
  // width: "-5", not "-05". For 100 the remainder is 0, hence "00".
  const Case cases[] = {
      {0, "00", "00"},    {5, "05", "05"},      {12, "12", "12"}, {99, "99", "99"},
      {100, "100", "00"}, {2024, "2024", "24"}, {-5, "-5", "-5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tools::TwoDigits(c.v), c.two) << c.v;
    EXPECT_EQ(tools::LastTwoDigits(c.v), c.lastTwo) << c.v;
  }
}

TEST(TextToolsLeadingWhole, EachCallersRule) {
  // The bound is compared before each digit is taken, so a result can have one digit more than the
  // bound suggests. With 99999999, "1234567890123" has reached 12345678 after eight digits, which
  // is still within it; the ninth makes 123456789 and reading ends there.
  const tools::LeadingWholeOptions plain{.stopAbove = 99999999};
  const tools::LeadingWholeOptions signedTabs{.skipTabs = true, .sign = true, .stopAbove = 100000000000LL};
  struct Case {
    std::string text;
    long long plain, signedTabs;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"abc", 0, 0},
      {"42", 42, 42},
      {"  42x", 42, 42},
      {"\t42", 0, 42},
      {" -42", 0, -42},
      {"+7", 0, 7},
      {"- 7", 0, 0},
      {"12 34", 12, 12},
      // Reading stops before a digit once the value passes the bound.
      {"1234567890123", 123456789, 123456789012LL},
      {"99999999999999999999999", 999999999, 999999999999LL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tools::LeadingWhole(c.text, plain), c.plain) << c.text;
    EXPECT_EQ(tools::LeadingWhole(c.text, signedTabs), c.signedTabs) << c.text;
  }
}

TEST(TextToolsWholeNumber, WholeTextOnly) {
  // The digit limit leaves the sign out: "-999999999999" passes with twelve digits after the
  // minus. "\t5" fails even with trimming on, since only spaces are trimmed.
  const tools::WholeNumberOptions net{.trimBlanks = true, .sign = true, .maxDigits = 12};
  const tools::WholeNumberOptions bare{.maxDigits = 9};
  struct Case {
    std::string text;
    bool netOk;
    long long netValue;
    bool bareOk;
    long long bareValue;
  };
  const Case cases[] = {
      {"", false, 0, false, 0},
      {"0", true, 0, true, 0},
      {"8080", true, 8080, true, 8080},
      {" 8080 ", true, 8080, false, 0},
      {"-12", true, -12, false, 0},
      {"+12", true, 12, false, 0},
      {"-", false, 0, false, 0},
      {"12a", false, 0, false, 0},
      {"1 2", false, 0, false, 0},
      {"\t5", false, 0, false, 0},
      {"123456789", true, 123456789, true, 123456789},
      {"1234567890", true, 1234567890, false, 0},
      {"999999999999", true, 999999999999LL, false, 0},
      {"1000000000000", false, 0, false, 0},
      {"-999999999999", true, -999999999999LL, false, 0},
  };
  for (const auto& c : cases) {
    // No row expects 77, so finding it afterwards proves that a refused text left the value
    // untouched.
    long long v = 77;
    EXPECT_EQ(tools::WholeNumber(c.text, v, net), c.netOk) << c.text;
    EXPECT_EQ(v, c.netOk ? c.netValue : 77) << c.text;
    v = 77;
    EXPECT_EQ(tools::WholeNumber(c.text, v, bare), c.bareOk) << c.text;
    EXPECT_EQ(v, c.bareOk ? c.bareValue : 77) << c.text;
  }
}

TEST(TextToolsAllDigits, EmptyAnswersAsAsked) {
  EXPECT_TRUE(tools::AllDigits("", true));
  EXPECT_FALSE(tools::AllDigits("", false));
  EXPECT_TRUE(tools::AllDigits("0123456789", false));
  EXPECT_FALSE(tools::AllDigits(" 1", true));
  EXPECT_FALSE(tools::AllDigits("1-", true));
  EXPECT_FALSE(tools::AllDigits("\xB2", true));  // a superscript two of the code page
}

TEST(TextToolsDigitsAt, ReadsFromTheCursorAndHoldsAtTheLimit) {
  struct Case {
    std::string text;
    size_t at;
    bool ok;
    int value;
    size_t after;
  };
  // Holding the value does not stop the cursor: from index 1 the row of nines gives 32767 and
  // leaves the cursor at 21, on the 'x'. Where no digit is found, both the cursor and the -1 in
  // out must stay.
  const Case cases[] = {
      {"", 0, false, -1, 0},
      {"T120L8", 1, true, 120, 4},
      {"T120L8", 5, true, 8, 6},
      {"T120L8", 0, false, -1, 0},
      {"O99999999999999999999x", 1, true, 32767, 21},
      {"32767", 0, true, 32767, 5},
      {"32768", 0, true, 32767, 5},
  };
  for (const auto& c : cases) {
    size_t i = c.at;
    int out = -1;
    EXPECT_EQ(tools::DigitsAt(c.text, i, 32767, out), c.ok) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
    EXPECT_EQ(i, c.after) << c.text;
  }
}

TEST(TextToolsLeadingNumber, ExponentAndBlankRules) {
  using tools::Exponent;
  // Only the second set drops inner blanks, so "1 234" is 1234 there and 1 in the others. "2D-1"
  // is 0.2 only where 'D' marks an exponent; elsewhere reading ends at the 2.
  const tools::LeadingNumberOptions none{.exponent = Exponent::None};
  const tools::LeadingNumberOptions e{.exponent = Exponent::E, .stripInnerBlanks = true};
  const tools::LeadingNumberOptions eOrD{.exponent = Exponent::EorD};
  struct Case {
    std::string text;
    double none, e, eOrD;
  };
  const Case cases[] = {
      {"", 0, 0, 0},
      {"abc", 0, 0, 0},
      {".", 0, 0, 0},
      {"-", 0, 0, 0},
      {"12", 12, 12, 12},
      {" \t-3.25kg", -3.25, -3.25, -3.25},
      {"+.5", 0.5, 0.5, 0.5},
      {"-.5", -0.5, -0.5, -0.5},
      {"5.", 5, 5, 5},
      {"1.2.3", 1.2, 1.2, 1.2},
      {"1,5", 1, 1, 1},  // a locale comma ends the number
      {"1.5E3", 1.5, 1500, 1500},
      {"1.5e-1", 1.5, 0.15, 0.15},
      {"2D-1", 2, 2, 0.2},
      {"1E", 1, 1, 1},
      {"1E+", 1, 1, 1},
      {"1 234", 1, 1234, 1},
      {"- 4 . 5", 0, -4.5, 0},
      {".e5", 0, 0, 0},
      {"1e999", 1, 0, 0},  // out of range reads 0
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(tools::LeadingNumber(c.text, none), c.none) << c.text;
    EXPECT_DOUBLE_EQ(tools::LeadingNumber(c.text, e), c.e) << c.text;
    EXPECT_DOUBLE_EQ(tools::LeadingNumber(c.text, eOrD), c.eOrD) << c.text;
  }
}

TEST(TextToolsFlattenBreaks, CrLfOnlyOrEveryBreak) {
  struct Case {
    std::string text, crlfOnly, any;
  };
  // LF followed by CR is not a pair, so "a\n\rb" gets two markers under Any. In "a\r\r\n" the
  // first CR stands alone and the second pairs with the LF.
  const Case cases[] = {
      {"", "", ""},
      {"plain", "plain", "plain"},
      {"a\r\nb", "a/&&/b", "a/&&/b"},
      {"a\rb\nc", "a\rb\nc", "a/&&/b/&&/c"},
      {"a\r\n\r\nb", "a/&&//&&/b", "a/&&//&&/b"},
      {"a\n\rb", "a\n\rb", "a/&&//&&/b"},
      {"\r\n", "/&&/", "/&&/"},
      {"a\r", "a\r", "a/&&/"},
      {"a\r\r\n", "a\r/&&/", "a/&&//&&/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tools::FlattenBreaks(c.text, "/&&/", tools::Breaks::CrLfOnly), c.crlfOnly) << c.text;
    EXPECT_EQ(tools::FlattenBreaks(c.text, "/&&/", tools::Breaks::Any), c.any) << c.text;
  }
  // A marker that itself holds CR LF is not scanned again, and the existing pair yields one
  // marker, not two.
  EXPECT_EQ(tools::FlattenBreaks("a\rb\nc\r\nd", "\r\n", tools::Breaks::Any), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(tools::FlattenBreaks("a\nb", " ", tools::Breaks::Any), "a b");
}

TEST(TextToolsNumber15, ThreeExponentStyles) {
  using tools::ExpStyle;
  struct Case {
    double v;
    std::string upper, lower, upperShort;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // As with "%g", the exponent form starts below 1e-4 or when fifteen digits cannot hold the whole
  // part. 123456789012345678 is rounded to fifteen digits, so ...345678 ends in 346. The short
  // style drops only leading zeros: E-05 becomes E-5, but E-10 stays.
  const Case cases[] = {
      {0, "0", "0", "0"},
      {-0.0, "-0", "-0", "-0"},
      {12, "12", "12", "12"},
      {-1.5, "-1,5", "-1,5", "-1,5"},
      {0.1, "0,1", "0,1", "0,1"},
      {1.0 / 3, "0,333333333333333", "0,333333333333333", "0,333333333333333"},
      {123456789012345678.0, "1,23456789012346E+17", "1,23456789012346e+17", "1,23456789012346E+17"},
      {1e20, "1E+20", "1e+20", "1E+20"},
      {1e-5, "1E-05", "1e-05", "1E-5"},
      {2.5e-10, "2,5E-10", "2,5e-10", "2,5E-10"},
      {1e100, "1E+100", "1e+100", "1E+100"},
      {1e-300, "1E-300", "1e-300", "1E-300"},
      {inf, "inf", "inf", "inf"},
      {-inf, "-inf", "-inf", "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tools::Number15(c.v, ",", ExpStyle::UpperE), c.upper) << c.v;
    EXPECT_EQ(tools::Number15(c.v, ",", ExpStyle::LowerE), c.lower) << c.v;
    EXPECT_EQ(tools::Number15(c.v, ",", ExpStyle::UpperEShort), c.upperShort) << c.v;
  }
  EXPECT_EQ(tools::Number15(1.5, ".", ExpStyle::UpperE), "1.5");
  EXPECT_EQ(tools::Number15(std::nan(""), ",", ExpStyle::LowerE), "nan");
  EXPECT_EQ(tools::Number15(std::nan(""), ",", ExpStyle::UpperEShort, true), "0");
  EXPECT_EQ(tools::Number15(inf, ",", ExpStyle::UpperEShort, true), "0");
  EXPECT_EQ(tools::Number15(2.5, ",", ExpStyle::UpperEShort, true), "2,5");
}

// The formats are those of "%.15g"/"%.15G" in the C locale, digit for digit.
TEST(TextToolsNumber15, SameDigitsAsPrintf) {
  // The values sit around the change of form: 999999999999999 fits in fifteen digits and stays
  // plain, 1e15 needs an exponent, and 9999999999999999 rounds up to 1e+16. The last two are the
  // smallest magnitude and the largest value of a double.
  const double values[] = {0.1 + 0.2, 1e15,          1e16,      999999999999999.0,     9999999999999999.0,
                           1.0 / 7,   6.02214076e23, -4.9e-324, 1.7976931348623157e308};
  for (double v : values) {
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", v);
    EXPECT_EQ(tools::Number15(v, ".", tools::ExpStyle::LowerE), b) << v;
  }
}

}  // namespace
