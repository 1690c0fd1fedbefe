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

bool ReadHex(std::string_view digits, long long& value) {
  if (digits.empty()) return false;
  // Leading zeros add no size: only the digits after them are bounded.
  const size_t first = digits.find_first_not_of('0');
  digits.remove_prefix(first == std::string_view::npos ? digits.size() - 1 : first);
  if (digits.size() > 8) return false;
  value = 0;
  for (const char c : digits) {
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
    if (d < 0) return false;
    value = value * 16 + d;
  }
  return true;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace nettext
