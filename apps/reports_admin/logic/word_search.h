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
// "" gives no word, " " one empty word.  Of any text whose blank is ' ':
// the window cuts the text as typed, before it is Windows-1252.
template <class Char>
std::vector<std::basic_string_view<Char>> SearchWordsOf(std::basic_string_view<Char> text) {
  std::vector<std::basic_string_view<Char>> words;
  while (!text.empty()) {
    const size_t blank = text.find(Char(' '));
    if (blank == std::basic_string_view<Char>::npos) {
      words.push_back(text);
      break;
    }
    const std::basic_string_view<Char> piece = text.substr(0, blank), rest = text.substr(blank + 1);
    if (piece.empty()) {  // a leading blank or two in a row: the rest is one phrase
      words.push_back(rest);
      break;
    }
    words.push_back(piece);
    text = rest;
  }
  return words;
}
std::vector<std::string> SearchWords(std::string_view text);

// With `all` every word must be a part of the line, else any one; case is
// ignored; no word never matches.
bool LineMatches(std::string_view line, const std::vector<std::string>& words, bool all);

// The first index after `from` (forward) or before it (backward) whose line
// matches; nothing when none.  `from` -1 searches from the first line.
std::optional<int> FindMatch(const std::vector<std::string>& lines, int from, bool forward,
                             const std::vector<std::string>& words, bool all);

// A word as typed: nothing for one that holds a character the code page
// cannot hold, which is part of no line (with `all` no line matches; else
// the other words decide).
using SearchWord = std::optional<std::string>;

// The window's memory of the last hit; a new search of the main window, or
// "&Buscar", starts it again before the first line.
class WordSearch {
 public:
  void Restart() { last_ = -1; }
  int LastHit() const { return last_; }
  // Searches from the last hit; on a hit stores it and returns it.
  std::optional<int> Next(const std::vector<std::string>& lines, const std::vector<SearchWord>& words,
                          bool forward, bool all);
  std::optional<int> Next(const std::vector<std::string>& lines, std::string_view text, bool forward,
                          bool all);

 private:
  int last_ = -1;
};

}  // namespace pellamar
