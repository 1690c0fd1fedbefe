// URL encoding and decoding of query values and form fields.  The escapes
// carry the character's Windows-1252 code.
#include <string_view>

#include "comms/network/adds_net.h"
#include "comms/network/net_text.h"
#include "core/base/adds_error.h"
#include "core/text/adds_var.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool Kept(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string AddsNet::URL_Encode(const std::string& sInput) { return URL_EncodeString(sInput); }

std::string AddsNet::URL_EncodeString(std::string sInput) {
  std::string out;
  out.reserve(sInput.size() * 3);
  for (char ch : sInput) {
    // A plain char may be negative from 0x80 up, and then c >> 4 would index outside kHex.
    unsigned char c = static_cast<unsigned char>(ch);
    if (Kept(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      // The high half of the byte gives the first digit and the low half the second: 0xF1 becomes
      // "%F1".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string AddsNet::URL_Decode(const std::string& sInput) {
  // This must come before the escapes are decoded, so that a "+" produced by "%2B" stays a plus.
  std::string s = AddsVar::Var_Translate(sInput, "+", " ");
  // One pass per code, in ascending order, each over the result of the
  // one before: a "%" that comes out of "%25" can start a later escape.
  for (int n = 0; n < 256; ++n) {
    const char escape[] = {'%', kHex[n >> 4], kHex[n & 15]};
    const char ch = static_cast<char>(n);
    s = AddsVar::Var_Translate(s, std::string(escape, 3), std::string(1, ch));
  }
  return s;
}

// The value must fit one byte: "41" gives "A", while "0141" is 321 and gives an empty text. Text
// that is not hexadecimal gives an empty text too, so the caller gets no error from here.
std::string AddsNet::Var_HexToChar(const std::string& digits) {
  long long v = 0;
  if (!nettext::ReadHex(digits, v)) return "";
  if (digits.size() <= 4 && v >= 0x8000) return "";  // a double-byte code: none in this code page
  if (v < 0 || v > 255) return "";
  return std::string(1, static_cast<char>(v));
}

std::string AddsNet::URL_DecodeMultiByte(const std::string& sInput) {
  // Text with neither sign has nothing to decode and goes back as it is.
  if (sInput.find_first_of("+%") == std::string::npos) return sInput;
  std::string out;
  const size_t n = sInput.size();
  for (size_t i = 0; i < n; ++i) {
    if (sInput[i] != '%') {
      out += sInput[i] == '+' ? ' ' : sInput[i];
      continue;
    }
    // A doubled percent sign stands for one, and the second must be skipped or it would start an
    // escape of its own.
    if (i + 1 < n && sInput[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Near the end substr gives what is left: a lone final "%" yields an empty text, which ReadHex
    // refuses, so it ends in the error below.
    std::string two = sInput.substr(i + 1, 2);
    long long v = 0;
    if (!nettext::ReadHex(two, v))
      throw AddsError(AddsError::Kind::TypeMismatch, "URL_DecodeMultiByte: escape no hexadecimal: %" + two);
    std::string ch;
    if (v < 127) {
      ch = Var_HexToChar(two);
      // Two digits are skipped here and the loop's own step passes the "%".
      i += 2;
    } else if (i + 3 < n && sInput[i + 3] == '%') {
      ch = Var_HexToChar(two + sInput.substr(i + 4, 2));
      i += 5;
    } else {
      // Codes from 127 up take a second byte, so one must follow; the test also guards the read of
      // sInput[i + 3].
      if (i + 3 >= n)
        throw AddsError(AddsError::Kind::InvalidArgument,
                        "URL_DecodeMultiByte: falta el segundo byte de %" + two);
      unsigned char next = static_cast<unsigned char>(sInput[i + 3]);
      std::string nextHex =
          next < 16 ? std::string(1, kHex[next]) : std::string{kHex[next >> 4], kHex[next & 15]};
      ch = Var_HexToChar(two + nextHex);
      i += 3;
    }
    out += ch == "+" ? " " : ch;
  }
  return out;
}
