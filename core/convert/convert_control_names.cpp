/*
 * Turns control codes into names between guillemets and back, and reduces text to plain characters
 * for pagers. Each method works on a copy of its input and sends it through AddsVar::Var_Translate
 * for one table entry after another, so each replacement sees the result of the one before.
 */
#include <string>

#include "core/convert/adds_convert.h"
#include "core/text/adds_var.h"

namespace {

// Names of the codes 0 to 31 between guillemets (171 and 187).
const char* const kNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",   "HT",  "LF",
                                "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "XON", "DC2", "XOFF", "DC4", "NAK",
                                "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",   "US"};

std::string Named(const char* name) {
  std::string r(1, '\xAB');
  r += name;
  r += '\xBB';
  return r;
}

}  // namespace

std::string AddsConvert::Var_ConvierteCharControlToText(const std::string& text) {
  std::string r = text;
  // Going code by code is enough: an inserted name contains no code below 32, so later rounds
  // leave it alone.
  for (int code = 0; code < 32; ++code) {
    std::string ch(1, static_cast<char>(code));
    if (r.find(ch) != std::string::npos) r = AddsVar::Var_Translate(r, ch, Named(kNames[code]), 0);
  }
  return r;
}

std::string AddsConvert::Var_ConvierteTextToCharControl(const std::string& text) {
  // Reading accepts two names more than writing produces: EOH and TAB.
  struct Alias {
    const char* name;
    int code;
  };
  static const Alias kOrder[] = {
      {"NUL", 0},   {"SOH", 1},  {"STX", 2},  {"EOH", 2},  {"ETX", 3},  {"EOT", 4},  {"ENQ", 5},
      {"ACK", 6},   {"BEL", 7},  {"BS", 8},   {"HT", 9},   {"TAB", 9},  {"LF", 10},  {"VT", 11},
      {"FF", 12},   {"CR", 13},  {"SO", 14},  {"SI", 15},  {"DLE", 16}, {"XON", 17}, {"DC2", 18},
      {"XOFF", 19}, {"DC4", 20}, {"NAK", 21}, {"SYN", 22}, {"ETB", 23}, {"CAN", 24}, {"EM", 25},
      {"SUB", 26},  {"ESC", 27}, {"FS", 28},  {"GS", 29},  {"RS", 30},  {"US", 31}};
  std::string r = text;
  // Only a name with both guillemets counts, so a plain "CR" in the text stays. TAB and HT both
  // become code 9, which is written back as HT.
  for (const auto& a : kOrder) {
    std::string name = Named(a.name);
    if (r.find(name) != std::string::npos)
      r = AddsVar::Var_Translate(r, name, std::string(1, static_cast<char>(a.code)), 0);
  }
  return r;
}

std::string AddsConvert::Var_FiltraCaracteres(const std::string& InputText) {
  static const char* const kMap[][2] = {
      {"\xF1", "n"}, {"\xD1", "N"}, {"\xE1", "a"}, {"\xE9", "e"}, {"\xED", "i"}, {"\xF3", "o"}, {"\xFA", "u"},
      {"\xC1", "A"}, {"\xC9", "E"}, {"\xCD", "I"}, {"\xD3", "O"}, {"\xDA", "U"}, {"\r\n", " "}, {"\r", " "}};
  std::string r = InputText;
  // Has to run before the filter below, which would drop accented letters altogether: "año"
  // becomes "ano", not "ao". A letter without an entry, such as "ü", is dropped there.
  for (const auto& m : kMap) r = AddsVar::Var_Translate(r, m[0], m[1], 0);
  // What is left above 127 or below 32 has no place on a pager.
  std::string out;
  out.reserve(r.size());
  for (unsigned char c : r)
    if (c >= 32 && c < 128) out.push_back(static_cast<char>(c));
  return out;
}
