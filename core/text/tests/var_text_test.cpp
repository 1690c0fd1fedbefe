/*
 * Pins the text functions through tables of inputs and expected results, each run in a loop that
 * prints the failing case. The tables concentrate on the edges: empty texts, missing or
 * overlapping delimiters, widths of zero or below, and positions beyond 16 bits. Accented cases
 * check that one character counts as one position. The replacement function is also compared with
 * a simple reference over every short text of a three-letter alphabet.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/base/adds_error.h"
#include "core/base/win1252.h"
#include "core/text/adds_var.h"

namespace {

// One cut: the text and delimiter going in, the flag that drops the delimiter, then the returned
// part and what must remain in the text.
struct GetPartCase {
  std::string text, delimiter;
  bool without;
  std::string part, rest;
};

TEST(VarGetPart, CutsAtFirstDelimiterAndKeepsTheRest) {
  const GetPartCase cases[] = {
      {"key=value", "=", false, "key=", "value"},
      {"key=value", "=", true, "key", "value"},
      {"a=b=c", "=", false, "a=", "b=c"},
      {",x", ",", false, ",", "x"},
      {",x", ",", true, "", "x"},
      {"abc", "c", false, "abc", ""},
      {"abc", "c", true, "ab", ""},
      // A longer delimiter: only its first character stays on the part.
      {"a||b", "||", false, "a|", "b"},
      {"a||b", "||", true, "a", "b"},
      {"Nombre: Ana: B", ": ", true, "Nombre", "Ana: B"},
      {"l1\r\nl2\r\nl3", "\r\n", true, "l1", "l2\r\nl3"},
      // Exact comparison: case and accents matter.
      {"aXbxc", "x", true, "aXb", "c"},
      {W("aÁbác"), W("á"), true, W("aÁb"), "c"},
  };
  for (const auto& c : cases) {
    // Var_GetPart shortens its first argument in place, so each case works on its own copy and the
    // table stays intact for the messages.
    std::string text = c.text;
    EXPECT_EQ(AddsVar::Var_GetPart(text, c.delimiter, c.without), c.part) << c.text << " / " << c.delimiter;
    EXPECT_EQ(text, c.rest) << c.text << " / " << c.delimiter;
  }
}

// The part and rest columns are not read here: for every row the result must be empty and the text
// must equal its original.
TEST(VarGetPart, MissingDelimiterLeavesTheTextUntouched) {
  const GetPartCase cases[] = {
      {"", "=", false, "", ""},       {"", "=", true, "", ""},
      {"abc", "=", true, "abc", ""},  {"abc", "C", false, "abc", ""},
      {"a|b", "||", true, "a|b", ""}, {"abc", "", true, "abc", ""},  // an empty delimiter finds nothing
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(AddsVar::Var_GetPart(text, c.delimiter, c.without), "") << c.text;
    EXPECT_EQ(text, c.text);
  }
}

TEST(VarGetPart, ConsumesTextLineByLineLeavingAnUnterminatedLastLine) {
  std::string text = "uno\r\ndos\r\n\r\ntres";
  std::vector<std::string> lines;
  // An empty result cannot end the loop, because a blank line gives one too. Only an unchanged
  // text means that no delimiter is left: "uno", "dos" and "" are cut off, then "tres" stays as it
  // was and the loop stops.
  for (;;) {
    std::string before = text;
    std::string line = AddsVar::Var_GetPart(text, "\r\n", true);
    if (text == before) break;
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"uno", "dos", ""}));
  EXPECT_EQ(text, "tres");
}

TEST(VarGetPart, FindsDelimiterFarBeyondSixteenBitPositions) {
  // The positions sit just below, at and above 32767, the largest signed 16-bit value, and then
  // past 65535.
  for (size_t at : {size_t{32766}, size_t{32767}, size_t{32768}, size_t{40000}, size_t{70000}}) {
    std::string text = std::string(at, 'a') + "\r\nresto";
    std::string line = AddsVar::Var_GetPart(text, "\r\n", true);
    EXPECT_EQ(line.size(), at);
    EXPECT_EQ(text, "resto") << at;
  }
}

struct FieldCase {
  std::string line;
  long long position;
  std::string separator, field;
};

TEST(VarGetFieldAt, ReadsFieldsByPosition) {
  // Separators may overlap here: in "a|||b" the "||" occurs at characters 2 and 3, so field 2 is
  // empty and field 3 is "b". Var_CountChar skips overlaps and would count one, so its count plus
  // one is not the number of fields for such lines.
  const FieldCase cases[] = {
      {"a,b", 1, ",", "a"},
      {"a,b", 2, ",", "b"},
      {"a,b", 0, ",", ""},
      {"a,b", 3, ",", ""},
      {"a,b", 4, ",", ""},
      {"a,b", 99, ",", ""},
      {"a,b,", 2, ",", "b"},
      {"a,b,", 3, ",", ""},
      {"a,b,", 4, ",", ""},
      {",a", 1, ",", ""},
      {",a", 2, ",", "a"},
      {"abc", 1, ",", "abc"},
      {"abc", 2, ",", ""},
      {"", 1, ",", ""},
      {"", 2, ",", ""},
      {"uno\tdos\ttres\t", 3, "\t", "tres"},
      {"http://host:8080/ruta", 3, "/", "host:8080"},
      {"a||b||c", 1, "||", "a"},
      {"a||b||c", 2, "||", "b"},
      {"a||b||c", 3, "||", "c"},
      {"a||b||c", 4, "||", ""},
      // Overlapping occurrences of a long separator give an empty field.
      {"a|||b", 1, "||", "a"},
      {"a|||b", 2, "||", ""},
      {"a|||b", 3, "||", "b"},
      {"aXbxc", 2, "x", "c"},
      {"a,b", -1, ",", ""},
      {"a,b", 1, "", "a,b"},
      {"a,b", 2, "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AddsVar::Var_GetFieldAt(c.line, c.position, c.separator), c.field)
        << c.line << " @" << c.position << " " << c.separator;
}

TEST(VarGetFieldAt, ReadsFieldsOfLongLines) {
  std::string big(50000, 'x');
  // The third field starts at character 100003, after two fields of 50000 characters and two tabs.
  std::string line = big + "\t" + big + "\tfin";
  EXPECT_EQ(AddsVar::Var_GetFieldAt(line, 2, "\t"), big);
  EXPECT_EQ(AddsVar::Var_GetFieldAt(line, 3, "\t"), "fin");
}

TEST(VarGetFieldValue, GivesTextBeforeFirstSeparator) {
  // The name "b" is also a field of the line, yet the first field comes back, which shows that the
  // name has no influence.
  EXPECT_EQ(AddsVar::Var_GetFieldValue("a|b|c", "b", "|"), "a");
  EXPECT_EQ(AddsVar::Var_GetFieldValue("abc", "x", "|"), "abc");
  EXPECT_EQ(AddsVar::Var_GetFieldValue("|b", "", "|"), "");
  EXPECT_EQ(AddsVar::Var_GetFieldValue(std::string(40000, 'a') + "|b", "", "|"), std::string(40000, 'a'));
}

// One replacement; type selects all occurrences, none, or a single numbered one.
struct TranslateCase {
  std::string source, from, to;
  int type;
  std::string result;
};

TEST(VarTranslate, ReplacesOccurrences) {
  // Types from 5 up pick occurrence type - 4: on "1.2.3", type 5 changes the first dot, 6 the
  // second, and 7 asks for a third that does not exist, so the text comes back unchanged. In
  // "aaaa" the pairs start at characters 1 and 3, so type 6 replaces the second pair and gives
  // "aab".
  const TranslateCase cases[] = {
      {"xxx", "x", "xy", 0, "xyxyxy"},  // inserted text is not searched again
      {"Xx", "x", "y", 0, "Xy"},
      {"1,5", ",", ".", 0, "1.5"},
      {"a\r\nb\r\n", "\r\n", "/&&/", 0, "a/&&/b/&&/"},
      {"a/&&/b", "/&&/", "\r\n", 0, "a\r\nb"},
      {"aaaa", "aa", "b", 0, "bb"},
      {"aaa", "aa", "b", 0, "ba"},
      {"abab", "ab", "", 0, ""},
      {"a-b_c", "-", "", 0, "ab_c"},
      {W("camión"), W("ó"), "o", 0, W("camion")},
      {W("CAMIÓN"), W("ó"), "o", 0, W("CAMIÓN")},
      {"1.2.3", ".", ",", 1, "1,2,3"},
      {"1.2.3", ".", ",", 2, "1,2,3"},
      {"1.2.3", ".", ",", 3, "1,2,3"},
      {"1.2.3", ".", ",", 4, "1.2.3"},
      {"1.2.3", ".", ",", 5, "1,2.3"},
      {"1.2.3", ".", ",", 6, "1.2,3"},
      {"1.2.3", ".", ",", 7, "1.2.3"},
      {"aaaa", "aa", "b", 6, "aab"},  // the count goes on without overlap
      {"1.2.3", ".", ",", -1, "1.2.3"},
      {"abc", "", "x", 0, "abc"},
      {"", "a", "x", 0, ""},
      {"abc", "abcd", "x", 0, "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AddsVar::Var_Translate(c.source, c.from, c.to, c.type), c.result)
        << c.source << " " << c.from << "->" << c.to << " type " << c.type;
}

// Every text of up to seven characters of "a/&" (and a long one), with
// replacements shorter, as long and longer than what they replace, against
// a plain copy that appends piece after piece.
TEST(VarTranslate, EveryOccurrenceAsAPlainCopyReplacesIt) {
  // The reference goes on searching in the source just after each hit, so inserted text is never
  // seen again. It needs a non-empty search text, since with an empty one the position would never
  // advance and the loop would not end.
  auto plain = [](const std::string& s, const std::string& from, const std::string& to) {
    std::string out;
    size_t at = 0;
    for (size_t hit; (hit = s.find(from, at)) != std::string::npos; at = hit + from.size())
      out.append(s, at, hit - at).append(to);
    return out.append(s, at, std::string::npos);
  };
  // The pair "&" to "&&" grows the text and inserts the very character searched for, so a
  // replacement that scanned its own output would be caught.
  const std::pair<std::string, std::string> swaps[] = {{"/&&/", "\r\n"}, {"/&&/", ""}, {"&&", "|"},
                                                       {"a", "b"},       {"a/", "x"},  {"&", "&&"}};
  // The tail "/&&/&&/" holds two overlapping hits that share a slash; only the left one may be
  // replaced.
  std::vector<std::string> texts = {std::string(40, 'a') + "/&&/" + std::string(30, '/') + "&&/&&/"};
  for (size_t len = 0; len <= 7; ++len) {
    const size_t count = static_cast<size_t>(std::pow(3, len));
    for (size_t n = 0; n < count; ++n) {
      std::string t;
      // Reads n as a base-3 number, lowest digit first, each digit choosing a letter. For len 2
      // and n 5 the digits are 2 and 1, giving "&/". Counting n up to 3^len therefore yields each
      // text of that length once.
      for (size_t k = 0, v = n; k < len; ++k, v /= 3) t += "a/&"[v % 3];
      texts.push_back(t);
    }
  }
  // The assertion ends the test at the first difference, which keeps one fault from printing
  // thousands of failures.
  for (const auto& [from, to] : swaps)
    for (const std::string& t : texts)
      ASSERT_EQ(AddsVar::Var_Translate(t, from, to), plain(t, from, to)) << t;
}

TEST(VarTranslate, DefaultTypeReplacesAll) { EXPECT_EQ(AddsVar::Var_Translate("a.b.c", ".", ","), "a,b,c"); }

TEST(VarReverse, ReversesCharacters) {
  // Reversal goes byte by byte, which works for the accented cases because each letter is a single
  // byte in the suite's texts; reversing UTF-8 bytes this way would tear the letters apart.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\dir\\file", "elif\\rid\\:C"}, {"x", "x"}, {"", ""}, {"ab", "ba"}, {W("ñandú"), W("údnañ")}};
  for (const auto& [in, out] : cases) EXPECT_EQ(AddsVar::Var_Reverse(in), out) << in;
}

TEST(VarCountChar, CountsWithoutOverlap) {
  struct Case {
    std::string text, find;
    long long count;
  } cases[] = {
      {"xxxx", "xx", 2}, {"xxx", "xx", 1}, {"", "|", 0},     {"a|b|c|", "|", 3},      {"abc", "", 0},
      {"", "", 0},       {"aXa", "x", 0},  {"ab", "abc", 0}, {"\r\n\r\n", "\r\n", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AddsVar::Var_CountChar(c.text, c.find), c.count) << c.text << "/" << c.find;
}

TEST(VarCountChar, CountsBeyondSixteenBits) {
  // The count itself, not only a position, passes the 16-bit range.
  EXPECT_EQ(AddsVar::Var_CountChar(std::string(100000, '|'), "|"), 100000);
}

// The width counts characters: "años" has four, so a width of 6 adds two spaces. Zero and negative
// widths mean "leave as is", not "cut to nothing".
TEST(VarStringNormalizedWithSpaces, BringsTextToWidth) {
  struct Case {
    std::string text;
    long long width;
    std::string result;
  } cases[] = {
      {"abc", 5, "abc  "}, {"abc", 2, "ab"}, {"abc", 3, "abc"}, {"abc", 0, "abc"},
      {"abc", -1, "abc"},  {"", 3, "   "},   {"", 0, ""},       {W("años"), 6, W("años  ")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AddsVar::Var_StringNormalizedWithSpaces(c.text, c.width), c.result) << c.text << " " << c.width;
}

// The flag decides two things at once: the side that gets the fill and the end that survives a
// cut. Only the first character of the fill text is used, so "xyz" fills with "x" alone.
TEST(VarStringNormalizeLen, FillsOrCutsOnTheChosenSide) {
  struct Case {
    std::string text;
    long long width;
    std::string fill;
    bool left;
    std::string result;
  } cases[] = {
      {"42", 6, "0", true, "000042"},
      {"1234567", 6, "0", true, "123456"},   // left fill keeps the left part
      {"1234567", 6, "0", false, "234567"},  // right fill keeps the right part
      {"ab", 4, "xyz", false, "abxx"},
      {"ab", 4, "xyz", true, "xxab"},
      {"abc", 3, "0", true, "abc"},
      {"abc", 0, "0", true, "abc"},
      {"abc", -5, "0", false, "abc"},
      {"", 3, "*", false, "***"},
      // No fill is needed, so an empty fill text is never looked at.
      {"abcd", 2, "", true, "ab"},
      {"abc", 3, "", true, "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AddsVar::Var_StringNormalizeLen(c.text, c.width, c.fill, c.left), c.result)
        << c.text << " " << c.width << " " << c.fill << " " << c.left;
  // Without the flag the fill goes on the right.
  EXPECT_EQ(AddsVar::Var_StringNormalizeLen("ab", 4, "-"), "ab--");
}

TEST(VarStringNormalizeLen, EmptyFillWhereFillIsNeededIsAnInvalidArgument) {
  try {
    // Two characters are missing, so the fill text is needed; the same empty fill is accepted in
    // the table above where the text is already long enough.
    AddsVar::Var_StringNormalizeLen("ab", 4, "", true);
    FAIL() << "no error";
  } catch (const AddsError& e) {
    EXPECT_EQ(e.kind(), AddsError::Kind::InvalidArgument);
  }
}

}  // namespace
