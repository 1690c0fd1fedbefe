#pragma once
// The word search over the found services' lines: the words of the search
// text, the test of one line, and the next hit from a position.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellamar {

// Cut at blanks; an empty piece (a leading blank, two blanks in a row)
// makes all the text after that blank, blanks included, the last word.
// "" gives no word, " " one empty word.
std::vector<std::string> SearchWords(std::string_view text);

// With `all` every word must be a part of the line, else any one; case is
// ignored; no word never matches.
bool LineMatches(std::string_view line, const std::vector<std::string>& words, bool all);

// The first index after `from` (forward) or before it (backward) whose line
// matches; nothing when none.  `from` -1 searches from the first line.
std::optional<int> FindMatch(const std::vector<std::string>& lines, int from, bool forward,
                             const std::vector<std::string>& words, bool all);

// The window's memory of the last hit; a new search of the main window, or
// "&Buscar", starts it again before the first line.
class WordSearch {
 public:
  void Restart() { last_ = -1; }
  int LastHit() const { return last_; }
  // Searches from the last hit; on a hit stores it and returns it.
  std::optional<int> Next(const std::vector<std::string>& lines, std::string_view text, bool forward,
                          bool all);

 private:
  int last_ = -1;
};

}  // namespace pellamar
