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

// Unicode code point of one byte, and back (-1 when not representable).
char32_t ToCodePoint(unsigned char c);
int FromCodePoint(char32_t cp);

// Case mapping of the code page: a-z, the accented letters (á/Á, ñ/Ñ),
// š/Š, œ/Œ, ž/Ž, ÿ/Ÿ.  ß and µ have no capital in the code page.
unsigned char ToUpper(unsigned char c);
unsigned char ToLower(unsigned char c);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);

// Comparison without regard to case, as the platform's file system and
// the INI dialect compare names.
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace win1252

// Tests and literals: a UTF-8 source literal as the suite's bytes.
inline std::string W(std::string_view utf8) { return win1252::FromUtf8(utf8); }
