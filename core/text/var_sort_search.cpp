// Search and sort of an ordered list of values.
#include <bitset>
#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/text/adds_var.h"

namespace {

// One element of a containment pattern: a run of any characters, or one
// character out of a set.
struct PatternToken {
  bool star = false;
  std::bitset<256> accepts;
};

// "*" any run, "?" any one character, "#" one digit, "[list]" one character
// of the list ("[!list]" one not in it, "a-z" a range).  An unclosed "[" stands
// for itself, so a key holding one still finds its own text.
std::vector<PatternToken> ParsePattern(const std::string& pattern) {
  std::vector<PatternToken> tokens;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(pattern[i]);
    PatternToken t;
    if (c == '*') {
      if (!tokens.empty() && tokens.back().star) continue;
      t.star = true;
    } else if (c == '?') {
      t.accepts.set();
    } else if (c == '#') {
      for (int d = '0'; d <= '9'; ++d) t.accepts.set(d);
    } else if (c == '[' && pattern.find(']', i + 1) != std::string::npos) {
      const size_t close = pattern.find(']', i + 1);
      size_t j = i + 1;
      const bool negate = j < close && pattern[j] == '!';
      if (negate) ++j;
      if (j == close && !negate) {  // "[]" matches the empty text: no token at all
        i = close;
        continue;
      }
      for (; j < close; ++j) {
        const unsigned char lo = static_cast<unsigned char>(pattern[j]);
        if (j + 2 < close && pattern[j + 1] == '-') {
          const unsigned char hi = static_cast<unsigned char>(pattern[j + 2]);
          for (int k = lo; k <= hi; ++k) t.accepts.set(k);  // a reversed range accepts nothing
          j += 2;
        } else {
          t.accepts.set(lo);
        }
      }
      if (negate) t.accepts.flip();
      i = close;
    } else {
      t.accepts.set(c);
    }
    tokens.push_back(t);
  }
  return tokens;
}

// Every token but "*" takes exactly one character, so one backtracking point
// (the last star) is enough and the match stays linear in practice.
bool Matches(const std::string& text, const std::vector<PatternToken>& tokens) {
  size_t ti = 0, pi = 0;
  size_t starPi = std::string::npos, starTi = 0;
  while (ti < text.size()) {
    if (pi < tokens.size() && tokens[pi].star) {
      starPi = pi++;
      starTi = ti;
    } else if (pi < tokens.size() && tokens[pi].accepts.test(static_cast<unsigned char>(text[ti]))) {
      ++pi;
      ++ti;
    } else if (starPi != std::string::npos) {
      pi = starPi + 1;
      ti = ++starTi;
    } else {
      return false;
    }
  }
  while (pi < tokens.size() && tokens[pi].star) ++pi;
  return pi == tokens.size();
}

bool ComesBefore(const VarValue& t, const VarValue& u, int nSort) {
  switch (nSort) {
    case 0:
      if (t.IsNumber() != u.IsNumber()) return t.IsNumber();  // numbers before texts
      if (t.IsNumber()) return t.Number() < u.Number();
      return t.Text() < u.Text();  // std::string compares bytes as unsigned codes
    case 1:
      return t.Text() < u.Text();
    case 2:
      return win1252::CompareNoCase(t.Text(), u.Text()) < 0;
    default:
      return false;
  }
}

// Half of g to the nearest whole number, a half going to the even neighbour.
long long HalfGap(long long g) {
  const long long down = g / 2;
  if (g % 2 == 0) return down;
  return down % 2 == 0 ? down : down + 1;
}

}  // namespace

bool AddsVar::Var_Like(const std::string& text, const std::string& pattern) {
  return Matches(text, ParsePattern(pattern));
}

long long AddsVar::Collection_FindIdxKey(const VarCollection& col, const std::string& KeyToFind,
                                         bool Aproximated) {
  const std::string key = win1252::Upper(KeyToFind);
  std::vector<PatternToken> pattern;
  if (Aproximated) pattern = ParsePattern("*" + key + "*");
  const long long count = col.Count();
  for (long long i = 1; i <= count; ++i) {
    const std::string item = win1252::Upper(col.Item(i).Text());
    if (Aproximated ? Matches(item, pattern) : item == key) return i;
  }
  return -1;
}

void AddsVar::Collection_Sort(VarCollection& col, int nSort) {
  // Positions below are 0-based; Put takes 1-based ones.  Every value written
  // back goes in without its key, as the list's own replace does.
  for (long long g = HalfGap(col.Count()); g > 0; g = HalfGap(g)) {
    const long long count = col.Count();
    for (long long i = g; i < count; ++i) {
      long long p = i;
      const VarValue t = col.Item(p + 1);
      while (p >= g && ComesBefore(t, col.Item(p - g + 1), nSort)) {
        col.Put(p + 1, col.Item(p - g + 1));
        p -= g;
      }
      col.Put(p + 1, t);
    }
  }
}
