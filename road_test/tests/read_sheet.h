#pragma once
// The reports as the independent reader sees them: python3-xlrd's cells of
// a spreadsheet, and a file that its program has finished writing.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "core/files/os_file.h"
#include "test_support/file_bytes.h"
#include "test_support/xls_reader.h"

namespace road {

// A number written in the C form ("14.7"), whatever the process's locale
// (the windows set the user's); NaN when it is not one.
inline double CNumber(const std::string& s) {
  double v = std::nan("");
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// One cell as python3-xlrd reads it: its kind and its value (UTF-8 text,
// or the number as Python writes it).
struct Cell {
  std::string kind, value;
};

struct Sheet {
  int rows = 0, cols = 0;
  std::map<std::pair<int, int>, Cell> cells;
  std::string raw;
  Cell At(int r, int c) const {
    auto it = cells.find({r, c});
    return it == cells.end() ? Cell{"empty", ""} : it->second;
  }
  std::string Text(int r, int c) const {
    const Cell x = At(r, c);
    return x.kind == "text" ? x.value : "<" + x.kind + " " + x.value + ">";
  }
  // A text that may be empty: a cell left out reads as "".
  std::string MaybeText(int r, int c) const { return At(r, c).kind == "empty" ? "" : Text(r, c); }
  double Number(int r, int c) const {
    const Cell x = At(r, c);
    return x.kind == "number" ? CNumber(x.value) : std::nan("");
  }
};

// The JSON string that read_xls.py prints, from its opening quote.
inline std::string JsonText(const std::string& s, size_t& i) {
  std::string out;
  for (++i; i < s.size() && s[i] != '"'; ++i) {
    if (s[i] != '\\') {
      out.push_back(s[i]);
      continue;
    }
    const char e = s[++i];
    if (e == 'n') {
      out.push_back('\n');
    } else if (e == 'r') {
      out.push_back('\r');
    } else if (e == 't') {
      out.push_back('\t');
    } else if (e == 'u') {
      // Only control characters come escaped: the reader prints the rest
      // as they are.
      const unsigned long cp = std::stoul(s.substr(i + 1, 4), nullptr, 16);
      i += 4;
      out.push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
    } else {
      out.push_back(e);
    }
  }
  return out;
}

inline Sheet ReadSheet(const std::filesystem::path& path) {
  Sheet sheet;
  sheet.raw = ReadWithXlrd(path.string(), true);
  std::istringstream in(sheet.raw);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("sheet ", 0) == 0) {
      std::istringstream f(line.substr(6));
      f >> sheet.rows >> sheet.cols;
      continue;
    }
    int r = 0, c = 0;
    char kind[16] = {};
    if (std::sscanf(line.c_str(), "R%dC%d %15s", &r, &c, kind) != 3) continue;
    size_t at = line.find(' ', line.find(' ') + 1) + 1;
    Cell cell{kind, ""};
    if (cell.kind == "text")
      cell.value = JsonText(line, at);
    else
      cell.value = line.substr(at, line.find(' ', at) - at);
    sheet.cells[{r, c}] = cell;
  }
  return sheet;
}

// A spreadsheet that its program has finished: it ends with the end-of-file
// record, and its size has not changed since the last look.
struct XlsWatch {
  size_t lastSize = 0;
  bool Complete(const std::filesystem::path& p, std::string& bytes) {
    const std::string s = ReadBytes(p);
    const bool ended = s.size() >= 4 && s.compare(s.size() - 4, 4, std::string("\x0a\x00\x00\x00", 4)) == 0;
    const bool steady = ended && s.size() == lastSize;
    lastSize = s.size();
    if (steady) bytes = s;
    return steady;
  }
};

}  // namespace road
