#include "comms/network/net_text.h"

#include "core/base/text_tools.h"

namespace nettext {

// The bound is far beyond any port or length.
long long LeadingNumber(std::string_view s) {
  return tools::LeadingWhole(s, {.skipTabs = true, .sign = true, .stopAbove = 100000000000LL});
}

bool WholeNumber(std::string_view s, long long& value) {
  return tools::WholeNumber(s, value, {.trimBlanks = true, .sign = true, .maxDigits = 12});
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace nettext
