// Pattern test with one backtracking point (the last "*"), linear in
// practice for the short patterns of the search fields.
#include "apps/reports_admin/logic/like_match.h"

namespace pellamar {
namespace {

// Whether the single-character element at pattern[p] accepts c; `next` gets
// the position after the element.  An unclosed "[" stands for itself.
bool Accepts(std::string_view pattern, size_t p, unsigned char c, size_t& next) {
  const unsigned char e = static_cast<unsigned char>(pattern[p]);
  next = p + 1;
  if (e == '?') return true;
  if (e == '#') return c >= '0' && c <= '9';
  if (e == '[') {
    const size_t close = pattern.find(']', p + 1);
    if (close != std::string_view::npos) {
      next = close + 1;
      size_t j = p + 1;
      const bool negate = j < close && pattern[j] == '!';
      if (negate) ++j;
      bool in = false;
      for (; j < close; ++j) {
        const unsigned char lo = static_cast<unsigned char>(pattern[j]);
        if (j + 2 < close && pattern[j + 1] == '-') {
          const unsigned char hi = static_cast<unsigned char>(pattern[j + 2]);
          if (c >= lo && c <= hi) in = true;
          j += 2;
        } else if (c == lo) {
          in = true;
        }
      }
      return in != negate;
    }
  }
  return c == e;
}

}  // namespace

bool LikeMatch(std::string_view text, std::string_view pattern) {
  size_t t = 0, p = 0;
  size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    size_t next = 0;
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starT = t;
    } else if (p < pattern.size() && Accepts(pattern, p, static_cast<unsigned char>(text[t]), next)) {
      p = next;
      ++t;
    } else if (starP != std::string_view::npos) {
      p = starP;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace pellamar
