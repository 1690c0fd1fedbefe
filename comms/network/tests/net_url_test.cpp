#include <gtest/gtest.h>

#include "comms/network/adds_net.h"
#include "core/base/adds_error.h"
#include "core/base/win1252.h"

// Reaches the private workers of the encoder.
struct UrlCodecProbe {
  static std::string DecodeMultiByte(const std::string& s) { return AddsNet::URL_DecodeMultiByte(s); }
  static std::string HexToChar(const std::string& s) { return AddsNet::Var_HexToChar(s); }
};

namespace {

struct TextCase {
  std::string in, out;
};

TEST(UrlEncode, KeepsLettersAndDigitsAndEscapesEverythingElseByItsCode) {
  const TextCase cases[] = {
      {"", ""},
      {"a b,c", "a+b%2Cc"},
      {"a\tb", "a%09b"},
      {W("año"), "a%F1o"},
      {"50%", "50%25"},
      {"-_.", "%2D%5F%2E"},
      {W("Ñandú €"), "%D1and%FA+%80"},
      {std::string("\0x", 2), "%00x"},
      {"az09AZ", "az09AZ"},
      {"a+b&c=d", "a%2Bb%26c%3Dd"},
  };
  for (const auto& c : cases) EXPECT_EQ(AddsNet::URL_Encode(c.in), c.out) << c.in;
}

TEST(UrlDecode, PlusFirstThenOneAscendingPassPerCode) {
  const TextCase cases[] = {
      {"", ""},           {"a+b%2Cc", "a b,c"}, {"%2B", "+"},  // the "+" pass has already run
      {"a%2cb", "a%2cb"},                                      // lower-case digits are not an escape
      {"%2541", "A"},                                          // "%25" gives "%", and "%41" is decoded later
      {"%2520", "%20"},                                        // the pass for 20 ran before the "%" came out
      {"50%", "50%"},     {"%G1x", "%G1x"},     {"a%F1o", W("año")}, {"%00", std::string(1, '\0')},
  };
  for (const auto& c : cases) EXPECT_EQ(AddsNet::URL_Decode(c.in), c.out) << c.in;
  for (const std::string& s : {W("Mensaje de prueba: ñ, ü & 100%"), std::string("\x01\x7f\xff", 3)})
    EXPECT_EQ(AddsNet::URL_Decode(AddsNet::URL_Encode(s)), s);
}

TEST(UrlDecodeMultiByte, WalksEscapesAndDropsDoubleByteCodes) {
  const TextCase cases[] = {
      {"sin escapes", "sin escapes"},
      {"a+b", "a b"},
      {"%2B", " "},     // a decoded "+" becomes a space too
      {"%%41", "%41"},  // "%%" gives one "%"
      {"%41%42", "AB"},
      {"x%82Ay", "xy"},  // 82 with the next character is a double-byte code: none here
      {"x%82%41y", "xy"},
      {"%2c", ","},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlCodecProbe::DecodeMultiByte(c.in), c.out) << c.in;
  for (const std::string bad : {"%GZ", "%", "a%82"})
    EXPECT_THROW(UrlCodecProbe::DecodeMultiByte(bad), AddsError) << bad;
}

TEST(HexToChar, OneByteCodesOnly) {
  EXPECT_EQ(UrlCodecProbe::HexToChar("41"), "A");
  EXPECT_EQ(UrlCodecProbe::HexToChar("f1"), W("ñ"));
  EXPECT_EQ(UrlCodecProbe::HexToChar("0041"), "A");
  EXPECT_EQ(UrlCodecProbe::HexToChar("8241"), "");
  EXPECT_EQ(UrlCodecProbe::HexToChar("100"), "");
  EXPECT_EQ(UrlCodecProbe::HexToChar(""), "");
  EXPECT_EQ(UrlCodecProbe::HexToChar("zz"), "");
}

}  // namespace
