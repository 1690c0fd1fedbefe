// Base64 with the alphabet and padding of RFC 4648.  The decoder is the
// suite's lenient one: a character outside the alphabet counts as 0 in its
// group, padding is honoured in every group (joined encodings decode as
// the joined texts), an incomplete last group yields nothing, and nothing
// is ever rejected.
#include "core/convert/adds_convert.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

// A count outside 0 to 7 gives 0, and bits pushed past bit 7 are dropped.
unsigned char AddsConvert::Byte_ShiftLeft(unsigned char value, int16_t count) {
  if (count == 0) return value;
  if (count < 1 || count > 7) return 0;
  return static_cast<unsigned char>((value << count) & 0xFF);
}

unsigned char AddsConvert::Byte_ShiftRight(unsigned char value, int16_t count) {
  if (count == 0) return value;
  if (count < 1 || count > 7) return 0;
  return static_cast<unsigned char>(value >> count);
}

// Spreads 24 bits over four 6-bit indexes into the alphabet. "Man" is 4D 61 6E, which gives 19,
// 22, 5 and 46, so "TWFu".
std::string AddsConvert::Base64_EncodeTriplet(const unsigned char b[3]) {
  std::string r(4, ' ');
  r[0] = kAlphabet[Byte_ShiftRight(b[0], 2) & 63];
  r[1] = kAlphabet[(Byte_ShiftLeft(b[0] & 3, 4) | (Byte_ShiftRight(b[1], 4) & 15)) & 63];
  r[2] = kAlphabet[(Byte_ShiftLeft(b[1] & 15, 2) | (Byte_ShiftRight(b[2], 6) & 3)) & 63];
  r[3] = kAlphabet[b[2] & 63];
  return r;
}

std::string AddsConvert::Base64_Encode(const std::string& s) {
  std::string r;
  r.reserve((s.size() + 2) / 3 * 4);
  size_t whole = s.size() / 3;
  for (size_t g = 0; g < whole; ++g) {
    unsigned char b[3] = {static_cast<unsigned char>(s[3 * g]), static_cast<unsigned char>(s[3 * g + 1]),
                          static_cast<unsigned char>(s[3 * g + 2])};
    r += Base64_EncodeTriplet(b);
  }
  size_t rest = s.size() % 3;
  if (rest) {
    // Absent bytes are filled with zeros, and the characters that would carry nothing of the input
    // are replaced by "=": "M" gives "TQ==" and "Ma" gives "TWE=".
    unsigned char b[3] = {
        static_cast<unsigned char>(s[3 * whole]),
        rest == 2 ? static_cast<unsigned char>(s[3 * whole + 1]) : static_cast<unsigned char>(0), 0};
    std::string q = Base64_EncodeTriplet(b);
    r += rest == 1 ? q.substr(0, 2) + "==" : q.substr(0, 3) + "=";
  }
  return r;
}

void AddsConvert::Base64_InitDecodeTable() {
  for (auto& v : base64DecodeTable_) v = -1;
  for (int i = 0; i < 64; ++i)
    base64DecodeTable_[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int16_t>(i);
  // 64 lies just past the real values 0 to 63, so Base64_Decode can still recognise padding once
  // it is in the group.
  base64DecodeTable_[static_cast<unsigned char>('=')] = 64;
}

// Regroups four 6-bit values into three bytes. The masks and shifts remove a padding 64 from the
// first two bytes; as q[3] it does reach the third, which Base64_Decode then drops.
std::string AddsConvert::Base64_DecodeQuartet(const int16_t q[4]) {
  auto b = [](int16_t v) { return static_cast<unsigned char>(v & 0xFF); };
  std::string r(3, '\0');
  r[0] = static_cast<char>(Byte_ShiftLeft(b(q[0]), 2) | (Byte_ShiftRight(b(q[1]), 4) & 3));
  r[1] = static_cast<char>(Byte_ShiftLeft(b(q[1]) & 15, 4) | (Byte_ShiftRight(b(q[2]), 2) & 15));
  r[2] = static_cast<char>(Byte_ShiftLeft(b(q[2]) & 3, 6) | b(q[3]));
  return r;
}

std::string AddsConvert::Base64_Decode(const std::string& sEncoded) {
  // The table starts as all zeros, so without this call every character would count as 0.
  Base64_InitDecodeTable();
  std::string r;
  int16_t group[4];
  int n = 0;
  for (unsigned char c : sEncoded) {
    int16_t v = base64DecodeTable_[c];
    // A character outside the alphabet still takes a place, so a single line feed moves everything
    // after it one place on in the groups.
    group[n++] = v < 0 ? 0 : v;
    if (n == 4) {
      r += Base64_DecodeQuartet(group);
      // Each padding mark takes one byte off the end: "TQ==" first yields 4D 00 40, then loses two
      // bytes and leaves "M".
      if (group[3] == 64) r.pop_back();
      if (group[2] == 64) r.pop_back();
      n = 0;
    }
  }
  return r;
}
