/*
 * Converts between numbers, digits, characters, colours, JSON and Roman numerals. The members are
 * independent and share only small helpers for hex digits, number reading and rounding. Several
 * take their argument by reference and change it, so a caller that needs the value afterwards must
 * keep a copy. Input a member cannot use leads to an AddsError in some and to a fixed fallback
 * value in others.
 */
#include <cmath>

#include "core/base/adds_error.h"
#include "core/base/text_tools.h"
#include "core/convert/adds_convert.h"
#include "core/files/os_file.h"
#include "core/files/shown_path.h"

namespace {

const char* kHex = "0123456789ABCDEF";

// No padding: 5 gives "5" and 26 gives "1A". The loop body runs at least once, so 0 gives "0".
std::string Hex(unsigned v) {
  std::string r;
  do {
    r.insert(r.begin(), kHex[v & 15]);
    v >>= 4;
  } while (v);
  return r;
}

// A text that reads as a number (blanks around it allowed, "." or the
// locale's comma as decimal separator).
bool ReadsAsNumber(const std::string& s, double& out) {
  std::string t = s;
  for (auto& c : t)
    if (c == ',') c = '.';
  t = tools::TrimBlanks(t);
  if (t.empty()) return false;
  // By hand: strtod would follow LC_NUMERIC.
  double v = 0;
  bool neg = false;
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') neg = t[i++] == '-';
  bool any = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = v * 10 + (t[i] - '0'), any = true;
  if (i < t.size() && t[i] == '.') {
    double w = 0.1;
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v += (t[i] - '0') * w, w /= 10, any = true;
  }
  // At least one digit is needed and nothing may be left over: "-", "1e5" and "1.2.3" are refused,
  // while ".5" and "5." pass.
  if (!any || i != t.size()) return false;
  out = neg ? -v : v;
  return true;
}

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
long long RoundHalfEven(double v) { return static_cast<long long>(std::nearbyint(v)); }

}  // namespace

// Eats the caller's string from the right and leaves it empty. A character other than "1" counts
// as 0 but still takes a place, so "101" and "1x1" both give 5.
double AddsConvert::Var_BinToInt(std::string& tmpValue) {
  double total = 0, weight = 1;
  while (!tmpValue.empty()) {
    if (tmpValue.back() == '1') total += weight;
    tmpValue.pop_back();
    weight *= 2;
  }
  return total;
}

// The result has eight digits whatever the value: 5 gives "00000101", a negative value all zeros,
// and 255 or more all ones. A fraction left at the end is ignored.
std::string AddsConvert::Var_IntToBin(double value) {
  std::string r;
  for (int w = 128; w >= 1; w /= 2) {
    if (value >= w) {
      r.push_back('1');
      value -= w;
    } else {
      r.push_back('0');
    }
  }
  return r;
}

std::string AddsConvert::Var_IntToBin(std::string& tmpValue) {
  double v = 0;
  if (!ReadsAsNumber(tmpValue, v)) {
    if (tmpValue.empty()) throw AddsError(AddsError::Kind::InvalidArgument, "Var_IntToBin: texto vacio");
    // Text that is not a number stands for the code of its first character, and the caller's
    // string is replaced by that code: "A" becomes "65" and the result is "01000001".
    v = static_cast<unsigned char>(tmpValue[0]);
    tmpValue = std::to_string(static_cast<int>(v));
  }
  return Var_IntToBin(v);
}

// The zero byte ends the text and is not copied. Without one the call throws, also for an empty
// vector.
std::string AddsConvert::Var_ByteToString(const std::vector<unsigned char>& bytes) {
  std::string r;
  for (unsigned char b : bytes) {
    if (b == 0) return r;
    r.push_back(static_cast<char>(b));
  }
  throw AddsError(AddsError::Kind::IndexOutOfRange, "Var_ByteToString: no hay byte cero");
}

std::string AddsConvert::Var_IntToChar(double Number, int LenBytes, bool hex) {
  if (LenBytes < 0) throw AddsError(AddsError::Kind::IndexOutOfRange, "Var_IntToChar: longitud negativa");
  std::string r;
  double copy = Number;
  for (int k = LenBytes; k >= 1; --k) {
    // Bytes are taken from the low end and put in front, so the highest comes first: 258 in two
    // bytes gives 01 02. floor rather than truncation makes negative numbers come out in two's
    // complement: -1 gives FF FF.
    double high = std::floor(copy / 256);
    unsigned byte = static_cast<unsigned>(RoundHalfEven(copy - 256 * high)) & 0xFF;
    copy = high;
    r.insert(0, hex ? Hex(byte) : std::string(1, static_cast<char>(byte)));
  }
  return r;
}

std::string AddsConvert::Var_CharToInt(const std::string& s, bool hex) {
  // Here the text already holds hex digits and only needs the prefix; otherwise each character
  // adds its code, so "AB" gives "&H4142".
  if (hex) return "&H" + s;
  std::string r = "&H";
  for (unsigned char c : s) r += Hex(c);
  return r;
}

JsonValue AddsConvert::Var_JsonToObj(const std::string& filejsonjs, const std::string& jsonstring) {
  std::string script;
  if (osfile::ReadAll(filejsonjs, script) != osfile::ReadStatus::Ok)
    throw AddsError(AddsError::Kind::FileError,
                    "No se puede leer el archivo " + ospath::ShownPath(filejsonjs));
  return JsonValue::Parse(jsonstring);
}

std::string AddsConvert::Var_ObjToJson(const std::string& filejsonjs, const JsonValue& obj) {
  std::string script;
  if (osfile::ReadAll(filejsonjs, script) != osfile::ReadStatus::Ok)
    throw AddsError(AddsError::Kind::FileError,
                    "No se puede leer el archivo " + ospath::ShownPath(filejsonjs));
  return obj.Stringify();
}

double AddsConvert::Var_PercentDiference(double Value1, double Value2) {
  double larger = Value1 > Value2 ? Value1 : Value2;
  double smaller = Value1 > Value2 ? Value2 : Value1;
  // Keeps a zero out of the division below; infinities are caught afterwards by the isfinite test.
  if (larger == 0 || std::isnan(larger) || std::isnan(smaller)) return 100;
  // The order of the arguments does not matter: 50 and 200 give 75 either way.
  double r = 100 - 100 * (smaller / larger);
  return std::isfinite(r) ? r : 100;
}

std::vector<long long> AddsConvert::Var_ColorLongToRGB(double Color) {
  // Red sits in the lowest byte and blue in the highest, so blue is taken off first: 197121 is 3 *
  // 65536 + 2 * 256 + 1 and gives {1, 2, 3}.
  long long blue = static_cast<long long>(std::trunc(Color / 256 / 256));
  long long green = static_cast<long long>(std::trunc((Color - blue * 65536.0) / 256));
  long long red = static_cast<long long>(std::trunc(Color - blue * 65536.0 - green * 256.0));
  return {red, green, blue};
}

int32_t AddsConvert::Var_ColorRGBToLong(double Red, double Green, double Blue) {
  long long part[3];
  double in[3] = {Red, Green, Blue};
  for (int k = 0; k < 3; ++k) {
    if (!std::isfinite(in[k])) return 0;
    long long v = RoundHalfEven(in[k]);
    // One component out of range makes the whole colour 0, while 256 to 32767 is only capped: 300
    // counts as 255.
    if (v < 0 || v > 32767) return 0;  // no defined result: 0, as callers test
    part[k] = v > 255 ? 255 : v;
  }
  return static_cast<int32_t>(part[0] + 256 * part[1] + 65536 * part[2]);
}

int16_t AddsConvert::Var_HiWord(int32_t value) { return static_cast<int16_t>(value >> 16); }

// Reads the low 16 bits as a signed number: 0x7FFF gives 32767 and 0x8000 gives -32768.
int16_t AddsConvert::Var_LoWord(int32_t value) {
  int32_t low = value & 0xFFFF;
  return static_cast<int16_t>(low & 0x8000 ? low - 65536 : low);
}

// Works down through x itself, so the caller is left with the units digit: 1994 gives "MCMXCIV"
// and leaves 4. Zero gives an empty text.
std::string AddsConvert::Var_ToRoman(int& x) {
  if (x < 0) throw AddsError(AddsError::Kind::InvalidArgument, "Var_ToRoman: numero negativo");
  std::string r(static_cast<size_t>(x / 1000), 'M');
  x %= 1000;
  // Writes one decimal digit, 0 to 9, with the three letters of its place; 9 and 4 are tested
  // apart because they are written by subtraction, as in "CM" and "CD".
  auto digit = [&r](int d, char one, char five, char ten) {
    if (d == 9)
      r += {one, ten};
    else if (d >= 5)
      r.append(1, five).append(static_cast<size_t>(d - 5), one);
    else if (d == 4)
      r += {one, five};
    else
      r.append(static_cast<size_t>(d), one);
  };
  digit(x / 100, 'C', 'D', 'M');
  x %= 100;
  digit(x / 10, 'X', 'L', 'C');
  x %= 10;
  digit(x, 'I', 'V', 'X');
  return r;
}
