/*
 * Converts text between UTF-8 and Windows-1252 and compares Windows-1252 names without regard to
 * case. ToCodePoint and FromCodePoint map single characters through one table for the bytes 0x80
 * to 0x9F, and the two string converters are built on them. IsUtf8 works on its own and refuses
 * malformed input, where FromUtf8 puts "?" and goes on. Nothing here keeps mutable state, so the
 * order of calls does not matter.
 */
#include "core/base/win1252.h"

#include <algorithm>

namespace win1252 {
namespace {

// 0x80..0x9F; zero entries are the unassigned bytes, which map to C1.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char32_t ToCodePoint(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) {
    char32_t cp = kHigh[c - 0x80];
    return cp ? cp : c;
  }
  return c;
}

// Inverse of ToCodePoint, by a scan of the table. U+20AC is found at index 0 and gives 0x80;
// U+0081 matches the zero entry at index 1 and gives 0x81; U+0080 gives -1, because byte 0x80
// already stands for the euro sign.
int FromCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == cp) return 0x80 + i;
    if (kHigh[i] == 0 && cp == static_cast<char32_t>(0x80 + i)) return 0x80 + i;
  }
  return -1;
}

std::string FromUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    int len = (c >= 0xF0 && c < 0xF8) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC2 && c < 0xE0) ? 2 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: mask 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. E2 82 AC starts as 2, grows to 0x82 and then to 0x20AC, and comes out as byte 0x80.
    char32_t cp = c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back('?');
      // Only the lead byte is given up and reading resumes right after it, so E2 41 becomes "?A"
      // and the letter survives.
      ++i;
      continue;
    }
    int b = FromCodePoint(cp);
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
    i += len;
  }
  return out;
}

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80                ? 1
                       : c >= 0xC2 && c < 0xE0 ? 2
                       : c >= 0xE0 && c < 0xF0 ? 3
                       : c >= 0xF0 && c < 0xF5 ? 4
                                               : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    const auto c1 = static_cast<unsigned char>(len > 1 ? s[i + 1] : 0);
    // The second byte decides what the lead byte leaves open: too low after E0 or F0 means an
    // overlong form, A0 or more after ED a surrogate, 90 or more after F4 a value past U+10FFFF.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 >= 0x90))
      return false;
    i += len;
  }
  return true;
}

std::string ToUtf8(std::string_view s) {
  // Names and paths are mostly plain ASCII, the same bytes in both.
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(s);
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (unsigned char c : s) {
    char32_t cp = ToCodePoint(c);
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      // Three bytes are enough, since the highest code point in the table is 0x2122.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(ToUpper(static_cast<unsigned char>(c)));
  return r;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(ToLower(static_cast<unsigned char>(c)));
  return r;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Folding to capitals also fixes the sort order: "_" (0x5F) comes after the letters A to Z in
    // either case.
    unsigned char x = ToUpper(static_cast<unsigned char>(a[i]));
    unsigned char y = ToUpper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Case mapping is byte for byte, so texts of different length cannot match and need no
  // comparison.
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

}  // namespace win1252
