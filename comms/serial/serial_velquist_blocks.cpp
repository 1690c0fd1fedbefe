// Velquist paging-printer blocks: the escaped text cut into framed,
// checksummed blocks of at most 128 characters.
#include <cstdio>

#include "comms/serial/adds_serial.h"
#include "comms/serial/serial_detail.h"
#include "core/adds_core.h"

namespace {

const char* const kSettingName = "Velquist - Ultimo ID Mensaje";

std::string Hex2(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", v);
  return buf;
}

std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (ch == '&')
      out += "&&";
    else if ((c >= 1 && c <= 31) || c >= 128)
      out += "&" + Hex2(c);
    else
      out += ch;
  }
  return out;
}

// Length of the escape or character starting at `at`: "&&" and "&XY" are
// one unit that a block never splits.
size_t UnitLength(const std::string& text, size_t at) {
  if (text[at] != '&') return 1;
  if (at + 1 < text.size() && text[at + 1] == '&') return 2;
  return std::min<size_t>(3, text.size() - at);
}

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  bool digits = false, dot = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9')
      digits = true;
    else if (s[i] == '.' && !dot)
      dot = true;
    else
      return false;
  }
  return digits;
}

// The identifier after the stored one: digits run on to "9" and then to
// "A"; letters run "B" to "F" and then back to "A".
std::string NextIdentifier(const std::string& stored) {
  if (stored.empty()) return "B";
  if (IsNumber(stored)) {
    double next = serial_detail::LeadingNumber(stored) + 1;
    return next == 10 ? "A" : serial_detail::SettingNumber(next);
  }
  char next = static_cast<char>(static_cast<unsigned char>(stored[0]) + 1);
  return next == 'G' ? "A" : std::string(1, next);
}

std::string Frame(const std::string& header, const std::string& data) {
  unsigned sum = 0;
  for (unsigned char c : header) sum = (sum + c) % 256;
  for (unsigned char c : data) sum = (sum + c) % 256;
  return header + Hex2(sum) + data;
}

}  // namespace

void AddsSerial::Velquist_GenerarBloques(std::string& StringCompleto, const std::string& IDVelquist) {
  Velquist_Bloques.clear();
  StringCompleto = Escape(StringCompleto);

  AddsCore& core = Core();
  const std::string id = NextIdentifier(core.Var_VariableGet(kSettingName));
  core.Var_VariableSet(kSettingName, id);

  const std::string& text = StringCompleto;
  size_t pos = 0;
  unsigned number = 0;
  bool endedOnBoundary = false;
  while (text.size() - pos >= 128) {
    // Whole units up to 128 characters; a unit that does not fit starts
    // the next block and this one is padded with spaces.
    size_t end = pos;
    while (end < text.size()) {
      size_t unit = UnitLength(text, end);
      if (end + unit - pos > 128) break;
      end += unit;
    }
    std::string data = text.substr(pos, end - pos);
    data.append(128 - data.size(), ' ');
    pos = end;
    if (pos == text.size()) endedOnBoundary = true;
    Velquist_Bloques.push_back(Frame("&[" + IDVelquist + id + Hex2(number++), data));
  }
  if (pos < text.size() || endedOnBoundary)
    Velquist_Bloques.push_back(Frame("&[" + IDVelquist + id + Hex2(number), text.substr(pos) + "&]"));
}
