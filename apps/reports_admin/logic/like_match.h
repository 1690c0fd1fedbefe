#pragma once
// The pattern test of the service search: "*" any run of characters (none
// included), "?" one character, "#" one digit, "[list]" one character of
// the list or of its ranges ("[a-f]"), "[!list]" one character outside it;
// every other character stands for itself and the whole text must match.
// Exact comparison: callers upper-case both sides first.
#include <string_view>

namespace pellamar {

bool LikeMatch(std::string_view text, std::string_view pattern);

}  // namespace pellamar
