#include "apps/reports_admin/logic/word_search.h"

#include "core/base/win1252.h"

namespace pellamar {

std::vector<std::string> SearchWords(std::string_view text) {
  std::vector<std::string> words;
  while (!text.empty()) {
    size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
      words.emplace_back(text);
      break;
    }
    std::string_view piece = text.substr(0, blank), rest = text.substr(blank + 1);
    if (piece.empty()) {  // a leading blank or two in a row: the rest is one phrase
      words.emplace_back(rest);
      break;
    }
    words.emplace_back(piece);
    text = rest;
  }
  return words;
}

bool LineMatches(std::string_view line, const std::vector<std::string>& words, bool all) {
  if (words.empty()) return false;
  const std::string upper = win1252::Upper(line);
  for (const std::string& w : words) {
    bool found = upper.find(win1252::Upper(w)) != std::string::npos;
    if (all && !found) return false;
    if (!all && found) return true;
  }
  return all;
}

std::optional<int> FindMatch(const std::vector<std::string>& lines, int from, bool forward,
                             const std::vector<std::string>& words, bool all) {
  const int n = static_cast<int>(lines.size());
  for (int p = from + (forward ? 1 : -1); p >= 0 && p < n; p += forward ? 1 : -1)
    if (LineMatches(lines[static_cast<size_t>(p)], words, all)) return p;
  return std::nullopt;
}

std::optional<int> WordSearch::Next(const std::vector<std::string>& lines, std::string_view text,
                                    bool forward, bool all) {
  std::optional<int> hit = FindMatch(lines, last_, forward, SearchWords(text), all);
  if (hit) last_ = *hit;
  return hit;
}

}  // namespace pellamar
