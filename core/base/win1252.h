#pragma once
// Windows-1252, the code page of every text the suite keeps.  Texts in
// memory are std::string holding these bytes; UTF-8 appears only at the
// window and operating-system boundaries.
#include <string>
#include <string_view>

namespace win1252 {

// UTF-8 to Windows-1252; a character the code page cannot hold becomes "?".
// Malformed UTF-8 bytes each become "?" as well.
std::string FromUtf8(std::string_view utf8);

// Windows-1252 to UTF-8.  The five unassigned bytes (81, 8D, 8F, 90, 9D)
// map to the C1 control of the same number, as the platform converter does.
std::string ToUtf8(std::string_view ansi);

// Whether the bytes are UTF-8 throughout: shortest forms, no surrogates,
// nothing past U+10FFFF.
bool IsUtf8(std::string_view s);

// Whether the byte is one of the five the code page leaves unassigned
// (81, 8D, 8F, 90, 9D): no character stands for it.
inline bool Unassigned(unsigned char c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// Unicode code point of one byte, and back (-1 when not representable).
char32_t ToCodePoint(unsigned char c);
int FromCodePoint(char32_t cp);

namespace detail {
struct CaseTables {
  unsigned char up[256]{}, low[256]{};
  constexpr CaseTables() {
    for (int i = 0; i < 256; ++i) up[i] = low[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c) Pair(c, c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c)
      if (c != 0xD7) Pair(c, c + 32);
    Pair(0x8A, 0x9A);
    Pair(0x8C, 0x9C);
    Pair(0x8E, 0x9E);
    Pair(0x9F, 0xFF);
  }
  constexpr void Pair(int u, int l) {
    up[l] = static_cast<unsigned char>(u);
    low[u] = static_cast<unsigned char>(l);
  }
};
// Built at compile time and inline: case mapping runs on every name and key
// compared.
inline constexpr CaseTables kCase;
}  // namespace detail

// Case mapping of the code page: a-z, the accented letters (á/Á, ñ/Ñ),
// š/Š, œ/Œ, ž/Ž, ÿ/Ÿ.  ß and µ have no capital in the code page.
inline unsigned char ToUpper(unsigned char c) { return detail::kCase.up[c]; }
inline unsigned char ToLower(unsigned char c) { return detail::kCase.low[c]; }
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);

// Comparison without regard to case, as the platform's file system and
// the INI dialect compare names.
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace win1252

// Tests and literals: a UTF-8 source literal as the suite's bytes.
inline std::string W(std::string_view utf8) { return win1252::FromUtf8(utf8); }
