/*
 * Tests lines for search words and finds the next matching line in either direction. Plain string
 * words are first wrapped as optional ones, so the line test and both kinds of search end in the
 * same matcher. WordSearch adds the index of its last hit, from which its next search sets out.
 */
#include "apps/reports_admin/logic/word_search.h"

#include "core/base/win1252.h"

namespace pellamar {

std::vector<std::string> SearchWords(std::string_view text) {
  std::vector<std::string> words;
  for (std::string_view w : SearchWordsOf(text)) words.emplace_back(w);
  return words;
}

namespace {

std::vector<SearchWord> Held(const std::vector<std::string>& words) { return {words.begin(), words.end()}; }

bool Matches(std::string_view line, const std::vector<SearchWord>& words, bool all) {
  if (words.empty()) return false;
  const std::string upper = win1252::Upper(line);
  for (const SearchWord& w : words) {
    // An absent word counts as not found, while an empty one is found in every line, because
    // find("") gives 0.
    const bool found = w && upper.find(win1252::Upper(*w)) != std::string::npos;
    if (all && !found) return false;
    if (!all && found) return true;
  }
  return all;
}

std::optional<int> Find(const std::vector<std::string>& lines, int from, bool forward,
                        const std::vector<SearchWord>& words, bool all) {
  const int n = static_cast<int>(lines.size());
  for (int p = from + (forward ? 1 : -1); p >= 0 && p < n; p += forward ? 1 : -1)
    if (Matches(lines[static_cast<size_t>(p)], words, all)) return p;
  return std::nullopt;
}

}  // namespace

bool LineMatches(std::string_view line, const std::vector<std::string>& words, bool all) {
  return Matches(line, Held(words), all);
}

std::optional<int> FindMatch(const std::vector<std::string>& lines, int from, bool forward,
                             const std::vector<std::string>& words, bool all) {
  return Find(lines, from, forward, Held(words), all);
}

std::optional<int> WordSearch::Next(const std::vector<std::string>& lines,
                                    const std::vector<SearchWord>& words, bool forward, bool all) {
  std::optional<int> hit = Find(lines, last_, forward, words, all);
  // A miss leaves the position alone, so a search the other way goes on from the last hit.
  if (hit) last_ = *hit;
  return hit;
}

std::optional<int> WordSearch::Next(const std::vector<std::string>& lines, std::string_view text,
                                    bool forward, bool all) {
  return Next(lines, Held(SearchWords(text)), forward, all);
}

}  // namespace pellamar
