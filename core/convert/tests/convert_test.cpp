/*
 * Pins down the number, colour, JSON, cipher and Base64 conversions of AddsConvert by fixed inputs
 * and results. Several conversions also write to the variable they are given, so those tests pass
 * a named copy and check what is left in it. JSON goes through a temporary script file; the
 * ciphers and Base64 are checked mainly by round trips.
 */
#include <gtest/gtest.h>

#include "core/base/adds_error.h"
#include "core/base/win1252.h"
#include "core/convert/adds_convert.h"
#include "core/files/os_file.h"
#include "test_support/temp_dir.h"

using A = AddsConvert;

TEST(ConvertNumbers, BinaryTexts) {
  struct {
    std::string in;
    // A blank counts as a 0 digit, so "1 " is binary 10, or 2; sixteen ones give 65535, not -1.
    double out;
  } bin[] = {{"101", 5}, {"1 ", 2}, {"2", 0}, {"1111111111111111", 65535}, {"", 0}};
  for (auto& c : bin) {
    // The call empties its argument, so the case's own text is kept for the failure message.
    std::string v = c.in;
    EXPECT_EQ(A::Var_BinToInt(v), c.out) << c.in;
    EXPECT_EQ(v, "");
  }
  EXPECT_EQ(A::Var_IntToBin(5.0), "00000101");
  // Results stay within eight digits: above 255 gives all ones, below 0 all zeros, and 1.5 loses
  // its fraction.
  EXPECT_EQ(A::Var_IntToBin(300.0), "11111111");
  EXPECT_EQ(A::Var_IntToBin(-3.0), "00000000");
  EXPECT_EQ(A::Var_IntToBin(1.5), "00000001");
  std::string letter = "A";
  EXPECT_EQ(A::Var_IntToBin(letter), "01000001");
  // A letter is replaced in the caller's variable by its character code, while a text that is
  // already a number stays.
  EXPECT_EQ(letter, "65");
  std::string twelve = "12";
  EXPECT_EQ(A::Var_IntToBin(twelve), "00001100");
  EXPECT_EQ(twelve, "12");
  std::string empty;
  EXPECT_THROW(A::Var_IntToBin(empty), AddsError);
}

TEST(ConvertNumbers, BytesAndHex) {
  // 258 is 1 * 256 + 2, highest byte first. The hex form does not pad each byte, hence "12" and
  // not "0102".
  EXPECT_EQ(A::Var_IntToChar(258, 2), std::string("\x01\x02"));
  EXPECT_EQ(A::Var_IntToChar(258, 2, true), "12");
  // The explicit length is needed because the text starts with zero bytes, which would end a plain
  // literal.
  EXPECT_EQ(A::Var_IntToChar(65, 3), std::string("\0\0A", 3));
  EXPECT_EQ(A::Var_IntToChar(-1, 2, true), "FFFF");
  EXPECT_EQ(A::Var_IntToChar(65, 0), "");
  EXPECT_THROW(A::Var_IntToChar(65, -1), AddsError);
  EXPECT_EQ(A::Var_CharToInt("AB"), "&H4142");
  EXPECT_EQ(A::Var_CharToInt("ff", true), "&Hff");
  EXPECT_EQ(A::Var_CharToInt(""), "&H");
  EXPECT_EQ(A::Var_CharToInt("\n"), "&HA");
  // The text ends at the first zero byte; an array without one throws.
  EXPECT_EQ(A::Var_ByteToString({72, 105, 0, 33}), "Hi");
  EXPECT_THROW(A::Var_ByteToString({}), AddsError);
  EXPECT_THROW(A::Var_ByteToString({65, 66}), AddsError);
}

TEST(ConvertNumbers, PercentColoursWordsRoman) {
  // These results fit the difference over the larger number: 20 of 100 is 20, and for -10 and -5
  // it is 5 over -5, so -100. A larger number of 0 gives 100.
  EXPECT_EQ(A::Var_PercentDiference(80, 100), 20);
  EXPECT_EQ(A::Var_PercentDiference(100, 80), 20);
  EXPECT_EQ(A::Var_PercentDiference(7, 7), 0);
  EXPECT_EQ(A::Var_PercentDiference(50, 0), 100);
  EXPECT_EQ(A::Var_PercentDiference(0, 0), 100);
  EXPECT_EQ(A::Var_PercentDiference(-10, -5), -100);

  // Red is the lowest byte: 64 + 128 * 256 + 255 * 65536 = 16744512.
  EXPECT_EQ(A::Var_ColorLongToRGB(16744512), (std::vector<long long>{64, 128, 255}));
  EXPECT_EQ(A::Var_ColorRGBToLong(64, 128, 255), 16744512);
  EXPECT_EQ(A::Var_ColorRGBToLong(300, 0, 0), 255);
  EXPECT_EQ(A::Var_ColorRGBToLong(-1, 0, 0), 0);
  EXPECT_EQ(A::Var_ColorRGBToLong(2.5, 0, 0), 2);  // halves to even

  // Both halves are signed 16-bit numbers: 98305 is 0x18001, so the high word is 1 and the low
  // word 0x8001 is -32767.
  struct {
    int32_t v;
    int16_t hi, lo;
  } words[] = {{2147483647, 32767, -1}, {INT32_MIN, -32768, 0}, {65535, 0, -1},  {65536, 1, 0},
               {131071, 1, -1},         {-1, -1, -1},           {-65536, -1, 0}, {98305, 1, -32767}};
  for (auto& w : words) {
    EXPECT_EQ(A::Var_HiWord(w.v), w.hi) << w.v;
    EXPECT_EQ(A::Var_LoWord(w.v), w.lo) << w.v;
  }

  struct {
    int in;
    const char* roman;
    // What the call leaves in its argument, the units digit: 1994 leaves 4 and 40 leaves 0.
    int left;
  } romans[] = {{4, "IV", 4}, {9, "IX", 9},         {40, "XL", 0},          {400, "CD", 0},
                {0, "", 0},   {1994, "MCMXCIV", 4}, {3999, "MMMCMXCIX", 9}, {2888, "MMDCCCLXXXVIII", 8}};
  for (auto& r : romans) {
    int x = r.in;
    EXPECT_EQ(A::Var_ToRoman(x), r.roman) << r.in;
    EXPECT_EQ(x, r.left);
  }
  int big = 32767;
  // Thousands have no sign above M, so 32767 starts with 32 of them, and the 700 that follows
  // starts with D.
  EXPECT_EQ(A::Var_ToRoman(big).substr(0, 33), std::string(32, 'M') + "D");
  int neg = -5;
  EXPECT_THROW(A::Var_ToRoman(neg), AddsError);
  EXPECT_EQ(neg, -5);
  EXPECT_EQ(A::Var_Compress("abc"), "abc");
  EXPECT_EQ(A::Var_Decompress(W("ñ")), W("ñ"));
}

class ConvertJson : public TempDirTest {};

TEST_F(ConvertJson, ReadsAndWritesThroughANamedScriptFile) {
  std::string script = Path("json2.js");
  // The script defines no parser, yet the file must exist: a missing one throws below even for the
  // valid text "{}".
  osfile::WriteAtomic(script, "var JSON = {};");
  JsonValue v = A::Var_JsonToObj(
      script, W(R"({"zona":"Nordeste","demora":12.5,"ok":true,"x":null,"l":[1,"dos"],"t":"a\"b\u00f1"})"));
  ASSERT_TRUE(v.IsObject());
  EXPECT_EQ(v.Find("zona")->AsString(), "Nordeste");
  EXPECT_EQ(v.Find("demora")->AsNumber(), 12.5);
  EXPECT_EQ(v.Find("t")->AsString(), W("a\"bñ"));
  // Keys keep their order, but the escape does not survive: it was read into one character and is
  // written as that character.
  EXPECT_EQ(A::Var_ObjToJson(script, v),
            W(R"({"zona":"Nordeste","demora":12.5,"ok":true,"x":null,"l":[1,"dos"],"t":"a\"bñ"})"));
  EXPECT_THROW(A::Var_JsonToObj(Path("none.js"), "{}"), AddsError);
  // In order: no key, no value after a comma, no colon, a cut word, an unclosed text, a second
  // value, and no value at all.
  for (const char* bad : {"{", "[1,]", "{\"a\" 1}", "tru", "\"abc", "1 2", ""})
    EXPECT_THROW(A::Var_JsonToObj(script, bad), AddsError) << bad;
}

TEST(ConvertCipher, XorRoundTripsAndUsesTheKeyCyclically) {
  std::string data = W("Servicio Nº 20111203001 ñ");
  std::string once = A::Var_EnCrypt(data, "k3y");
  EXPECT_NE(once, data);
  EXPECT_EQ(once.size(), data.size());
  EXPECT_EQ(A::Var_EnCrypt(once, "k3y"), data);
  EXPECT_EQ(A::Var_EnCrypt(data, ""), data);
  EXPECT_EQ(A::Var_EnCrypt("", "key"), "");
  // The two-byte key starts over at the third byte: 01^10 = 11, 02^20 = 22, 03^10 = 13.
  EXPECT_EQ(A::Var_EnCrypt(std::string("\x01\x02\x03", 3), "\x10\x20"), std::string("\x11\x22\x13", 3));
  EXPECT_EQ(A::Var_EnCrypt("a", "a"), std::string(1, '\0'));
}

TEST(ConvertCipher, DigitSubstitution) {
  std::string zero = A::Var_EncryptVigenere("0");
  std::string nine = A::Var_EncryptVigenere("9");
  ASSERT_EQ(zero.size(), 1u);
  // The substitution depends on the place: a 0 in second place is written as a 1 in first place.
  EXPECT_EQ(A::Var_EncryptVigenere("00"), zero + A::Var_EncryptVigenere("1"));
  EXPECT_NE(zero, nine);
  EXPECT_EQ(A::Var_EncryptVigenere(""), "");
  std::string digits = "1234567890123456789012";
  for (size_t n = 1; n <= 21; ++n) {
    std::string d = digits.substr(0, n);
    EXPECT_EQ(A::Var_DecryptVigenere(A::Var_EncryptVigenere(d)), d) << d;
  }
  EXPECT_EQ(A::Var_EncryptVigenere("0000000000000000000009").size(), 21u);
  EXPECT_THROW(A::Var_EncryptVigenere(" 1"), AddsError);
  // Only digits are expected to come back; a letter does not survive the round trip.
  EXPECT_NE(A::Var_DecryptVigenere(A::Var_EncryptVigenere("A")), "A");
}

TEST(Base64, EncodesTheStandardVectorsAndDecodesLeniently) {
  AddsConvert a;
  struct {
    const char* plain;
    const char* encoded;
  } vectors[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
  for (auto& v : vectors) {
    EXPECT_EQ(A::Base64_Encode(v.plain), v.encoded);
    EXPECT_EQ(a.Base64_Decode(v.encoded), v.plain);
  }
  // A group short of four characters yields nothing, even where its bits would make a byte.
  EXPECT_EQ(a.Base64_Decode("Zg"), "");
  EXPECT_EQ(a.Base64_Decode("Zg=="), "f");
  // Padding ends its own group, not the text: "f" is followed by "fo".
  EXPECT_EQ(a.Base64_Decode("Zg==Zm8="), "ffo");
  // Line breaks are not skipped but take places in the groups of four. The ten characters make two
  // whole groups, six bytes, yet the wrong ones after "foo".
  EXPECT_NE(a.Base64_Decode("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(a.Base64_Decode("Zm9v\r\nYmFy").size(), 6u);
  std::string accented = W("camión");
  // Six bytes, one per letter in Windows-1252, make two groups; in UTF-8 the seven bytes would
  // need twelve characters.
  EXPECT_EQ(A::Base64_Encode(accented).size(), 8u);
  EXPECT_EQ(a.Base64_Decode(A::Base64_Encode(accented)), accented);
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(a.Base64_Decode(A::Base64_Encode(all)), all);
}
