/*
 * Checks the conversion between UTF-8 and Windows-1252 in both directions, with '?' for what has
 * no byte there or is malformed, and the case mapping and caseless comparison of texts in that
 * code page.
 */
#include "core/base/win1252.h"

#include <gtest/gtest.h>

TEST(Win1252, RoundTripsEveryAssignedByte) {
  std::string all;
  for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(win1252::FromUtf8(win1252::ToUtf8(all)), all);
}

TEST(Win1252, ConvertsKnownCharacters) {
  struct Case {
    const char* utf8;
    const char* ansi;
  } cases[] = {
      {"\xC3\xB1", "\xF1"},       // ñ
      {"\xC3\x91", "\xD1"},       // Ñ
      {"\xE2\x82\xAC", "\x80"},   // €
      {"\xC2\xB7", "\xB7"},       // middle dot
      {"\xE2\x80\x9C", "\x93"},   // left double quote
      {"\xE4\xB8\xAD", "?"},      // a CJK character
      {"\xF0\x9F\x98\x80", "?"},  // emoji
      {"\xFF", "?"},              // malformed byte
      {"a\xC3", "a?"},            // truncated sequence
  };
  for (const auto& c : cases) EXPECT_EQ(win1252::FromUtf8(c.utf8), c.ansi) << c.utf8;
}

TEST(Win1252, CaseTablesPairAccentedLetters) {
  EXPECT_EQ(win1252::Upper(W("áéíóúñüç abc")), W("ÁÉÍÓÚÑÜÇ ABC"));
  EXPECT_EQ(win1252::Lower(W("ÁÉÍÓÚÑÜÇ ŠŒŽŸ")), W("áéíóúñüç šœžÿ"));
  // × and ÷ are 0x20 apart, just like the accented letter pairs around them, so a plain offset
  // would turn one into the other. ß and µ have no capital in the code page.
  EXPECT_EQ(win1252::Upper(W("ß×÷µ")), W("ß×÷µ"));
  EXPECT_TRUE(win1252::EqualsNoCase(W("Peñíscola"), W("PEÑÍSCOLA")));
  EXPECT_FALSE(win1252::EqualsNoCase("abc", "abd"));
  EXPECT_LT(win1252::CompareNoCase("abc", "ABD"), 0);
  EXPECT_GT(win1252::CompareNoCase("abcd", "ABC"), 0);
}
