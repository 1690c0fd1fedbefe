/*
 * Turns JSON text into a JsonValue tree and writes such a tree back as compact text. Reading is a
 * recursive descent with one cursor shared by the Reader's methods: each starts at the first
 * character of its construct and leaves the cursor just past its end. The first character picks
 * the method, and a mismatch throws at once, so no partial tree reaches the caller. Writing walks
 * the tree recursively and appends to a single output string.
 */
#include "core/convert/json_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/base/adds_error.h"
#include "core/base/win1252.h"

namespace {

class Reader {
 public:
  // Keeps a view, not a copy, so the text must outlive the Reader; the values it builds own their
  // strings.
  explicit Reader(std::string_view t) : t_(t) {}

  // One value must fill the whole text: in "1 2" the cursor stops at the "2" and the call throws,
  // while trailing blanks are allowed.
  JsonValue Document() {
    JsonValue v = Value(0);
    Blank();
    if (i_ != t_.size()) Fail("texto sobrante tras el valor JSON");
    return v;
  }

 private:
  // The position reported counts from 1: "[1,]" fails with the cursor at 3, on the "]", and
  // reports 4.
  [[noreturn]] void Fail(const char* what) const {
    throw AddsError(AddsError::Kind::InvalidArgument,
                    std::string("JSON no valido en la posicion ") + std::to_string(i_ + 1) + ": " + what);
  }
  void Blank() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n')) ++i_;
  }
  // Moves the cursor only on a full match, so a failed try leaves it in place for the next one.
  bool Take(std::string_view word) {
    if (t_.substr(i_, word.size()) == word) {
      i_ += word.size();
      return true;
    }
    return false;
  }
  JsonValue Value(int depth) {
    // Bounds the recursion, and so the stack, for deeply nested text: a value at depth 512 is
    // still read, one at 513 throws.
    if (depth > 512) Fail("anidamiento excesivo");
    Blank();
    if (i_ >= t_.size()) Fail("falta un valor");
    char c = t_[i_];
    if (c == '{') return ObjectValue(depth);
    if (c == '[') return ArrayValue(depth);
    if (c == '"') return JsonValue(String());
    if (Take("true")) return JsonValue(true);
    if (Take("false")) return JsonValue(false);
    if (Take("null")) return JsonValue();
    // Whatever starts no other value ends here, so "tru" is reported by Number as an unknown
    // value.
    return Number();
  }
  JsonValue ObjectValue(int depth) {
    ++i_;
    JsonValue::Object o;
    Blank();
    if (i_ < t_.size() && t_[i_] == '}') {
      ++i_;
      return JsonValue(std::move(o));
    }
    for (;;) {
      Blank();
      if (i_ >= t_.size() || t_[i_] != '"') Fail("se esperaba una clave");
      std::string key = String();
      Blank();
      if (i_ >= t_.size() || t_[i_] != ':') Fail("se esperaba ':'");
      ++i_;
      // std::move is only a cast here; the key is moved inside emplace_back, after Value has
      // returned. A repeated key is kept as a further member, not merged.
      o.emplace_back(std::move(key), Value(depth + 1));
      Blank();
      if (i_ < t_.size() && t_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < t_.size() && t_[i_] == '}') {
        ++i_;
        return JsonValue(std::move(o));
      }
      Fail("se esperaba ',' o '}'");
    }
  }
  JsonValue ArrayValue(int depth) {
    ++i_;
    JsonValue::Array a;
    Blank();
    if (i_ < t_.size() && t_[i_] == ']') {
      ++i_;
      return JsonValue(std::move(a));
    }
    for (;;) {
      // A value must follow "[" or ",", so the empty array needs its own test above and "[1,]"
      // throws.
      a.push_back(Value(depth + 1));
      Blank();
      if (i_ < t_.size() && t_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < t_.size() && t_[i_] == ']') {
        ++i_;
        return JsonValue(std::move(a));
      }
      Fail("se esperaba ',' o ']'");
    }
  }
  // Reads four hex digits, highest first: "00f1" gives 0xF1, or 241.
  unsigned Hex4() {
    if (i_ + 4 > t_.size()) Fail("escape \\u incompleto");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      char h = t_[i_++];
      v <<= 4;
      if (h >= '0' && h <= '9')
        v |= h - '0';
      else if (h >= 'a' && h <= 'f')
        v |= h - 'a' + 10;
      else if (h >= 'A' && h <= 'F')
        v |= h - 'A' + 10;
      else
        Fail("escape \\u no hexadecimal");
    }
    return v;
  }
  std::string String() {
    ++i_;
    std::string s;
    while (i_ < t_.size()) {
      char c = t_[i_++];
      if (c == '"') return s;
      // The cast matters: bytes from 0x80 up, such as accented letters, would be negative in a
      // signed char and be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) Fail("caracter de control en un texto");
      if (c != '\\') {
        s.push_back(c);
        continue;
      }
      // A text ending right after a backslash leaves the loop and is reported as unclosed.
      if (i_ >= t_.size()) break;
      char e = t_[i_++];
      switch (e) {
        case '"':
          s.push_back('"');
          break;
        case '\\':
          s.push_back('\\');
          break;
        case '/':
          s.push_back('/');
          break;
        case 'b':
          s.push_back('\b');
          break;
        case 'f':
          s.push_back('\f');
          break;
        case 'n':
          s.push_back('\n');
          break;
        case 'r':
          s.push_back('\r');
          break;
        case 't':
          s.push_back('\t');
          break;
        case 'u': {
          char32_t cp = Hex4();
          // Characters beyond 0xFFFF come as two escapes, the high half first: D83D and DE00 give
          // 0x10000 + 0xF400 + 0x200 = 0x1F600. The pair makes one character, hence a single "?"
          // when the code page lacks it.
          if (cp >= 0xD800 && cp < 0xDC00 && Take("\\u")) {
            unsigned lo = Hex4();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          int b = win1252::FromCodePoint(cp);
          s.push_back(b < 0 ? '?' : static_cast<char>(b));
          break;
        }
        default:
          Fail("escape desconocido");
      }
    }
    Fail("texto sin cerrar");
  }
  JsonValue Number() {
    size_t start = i_;
    if (i_ < t_.size() && t_[i_] == '-') ++i_;
    // Steps over a run of digits and tells whether there was at least one, so "-", "1." and "1e"
    // all throw.
    auto digits = [this] {
      size_t b = i_;
      while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
      return i_ > b;
    };
    if (!digits()) Fail("valor desconocido");
    if (i_ < t_.size() && t_[i_] == '.') {
      ++i_;
      if (!digits()) Fail("numero mal formado");
    }
    if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      ++i_;
      if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
      if (!digits()) Fail("numero mal formado");
    }
    // from_chars ignores the locale, so a decimal comma never creeps in.
    double v = 0;
    std::from_chars(t_.data() + start, t_.data() + i_, v);
    return JsonValue(v);
  }

  std::string_view t_;
  size_t i_ = 0;
};

void WriteString(const std::string& s, std::string& out) {
  out.push_back('"');
  // Unsigned, so that bytes from 0x80 up reach the default branch as large values and are copied
  // as they are, not escaped.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void WriteNumber(double d, std::string& out) {
  // JSON has no text for infinity or NaN, so they read back as null, not as numbers.
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);  // shortest exact text
  out.append(buf, r.ptr);
}

void Write(const JsonValue& v, std::string& out) {
  if (v.IsNull())
    out += "null";
  else if (v.IsBool())
    out += v.AsBool() ? "true" : "false";
  else if (v.IsNumber())
    WriteNumber(v.AsNumber(), out);
  else if (v.IsString())
    WriteString(v.AsString(), out);
  else if (v.IsArray()) {
    out.push_back('[');
    bool first = true;
    for (const auto& e : v.AsArray()) {
      if (!first) out.push_back(',');
      first = false;
      Write(e, out);
    }
    out.push_back(']');
  } else {
    // Reached for whatever the tests above let through, which today is only an object; a new
    // alternative in the variant needs its own branch before this one.
    out.push_back('{');
    bool first = true;
    for (const auto& [k, e] : v.AsObject()) {
      if (!first) out.push_back(',');
      first = false;
      WriteString(k, out);
      out.push_back(':');
      Write(e, out);
    }
    out.push_back('}');
  }
}

}  // namespace

// Searches from the front, so the first of several equal keys wins. The pointer leads into this
// object and lasts only while its members stay in place.
const JsonValue* JsonValue::Find(std::string_view key) const {
  if (!IsObject()) return nullptr;
  for (const auto& [k, v] : AsObject())
    if (k == key) return &v;
  return nullptr;
}

JsonValue JsonValue::Parse(std::string_view text) { return Reader(text).Document(); }

std::string JsonValue::Stringify() const {
  std::string out;
  Write(*this, out);
  return out;
}
