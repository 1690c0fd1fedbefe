#pragma once
// Small text readings shared by the network members.
#include <string>
#include <string_view>

namespace nettext {

// The leading whole number of a text, after blanks, with an optional sign;
// 0 when it starts with none (the way a port written as "9750/x" reads).
long long LeadingNumber(std::string_view s);

// True when the whole text, blanks around it aside, is a whole number of
// at most 12 digits with an optional sign.
bool WholeNumber(std::string_view s, long long& value);

// The whole text read as hexadecimal, at most 8 digits after its leading
// zeros; false when it is empty or holds another character.
bool ReadHex(std::string_view digits, long long& value);

// True when the text holds a CR or an LF: such a text would end a request
// or header line early and start a line of its own.
bool HasLineBreak(std::string_view s);

}  // namespace nettext
