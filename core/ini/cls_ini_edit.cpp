// clsINI: reading, writing and deleting keys and sections in the buffer.
#include <cerrno>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/ini/cls_ini.h"

namespace {

bool HasOuterSpace(const std::string& s) { return !s.empty() && (s.front() == ' ' || s.back() == ' '); }

}  // namespace

std::string clsINI::ReadFrom(std::string section, std::string& key, const std::string& def) {
  int s;
  if (memoValid_ && memoRawValid_ && memoRaw_ == section) {
    s = memoIndex_;  // the section the last read asked for, as it was asked
  } else {
    std::string raw = section;
    BracketSection(section);
    s = FindSection(section);
    memoRaw_ = std::move(raw);
    memoRawValid_ = true;
  }
  if (s < 0) return def;
  if (KeysTrimmed() && HasOuterSpace(key)) key = tools::TrimBlanks(key);
  return ValueIn(s, key, def);
}

bool clsINI::WriteTo(std::string section, std::string& key, const std::string& value) {
  BracketSection(section);
  if (KeysTrimmed()) key = tools::TrimBlanks(key);
  if (key.find('=') != std::string::npos) {
    // The key of a line is the text before its first "=": such a key could
    // never be found again, and every later write would add another line.
    lastError_ = "Error " + std::to_string(EINVAL) +
                 " (the key holds \"=\") occurred while writing a value to the data structure containing " +
                 fileName_ + ".\r\nIni Section Name = " + section + ", Item Key = " + key;
    RaiseError(lastError_, "WriteTo");
    return false;
  }
  int s = FindSection(section);
  // Each CR LF of a value becomes "/&&/", the suite's break inside a value, so
  // the line stays one line; a lone CR or LF is written as it is.
  const std::string line =
      key + "=" + tools::TrimBlanks(tools::FlattenBreaks(value, "/&&/", tools::Breaks::CrLfOnly));

  if (s < 0) {
    AddSection(section);
    PushLine(line);
    sections_.back().lines = 1;
    changed_ = true;
    return true;
  }
  int n = FindKey(s, key);
  if (n > 0) {
    // The key matched, so the line's key is the same one: the section's
    // index stays right.
    if (View(n) == line) return true;
    SetLine(n, line);
    changed_ = true;
    return true;
  }
  Section& sec = sections_[static_cast<size_t>(s - 1)];
  int at = sec.start + sec.lines + 1;
  // A blank line closing the section stays after the new key.
  if (sec.lines > 0 && View(at - 1).empty()) --at;
  InsertLine(at, line);
  ++sec.lines;
  for (size_t i = static_cast<size_t>(s); i < sections_.size(); ++i) ++sections_[i].start;
  // Only the blank line after it moved: every key keeps its place.
  AddKey(sec, at);
  changed_ = true;
  return true;
}

void clsINI::AddSection(std::string& section) {
  if (!lines_.empty() && !View(LineCount()).empty()) {
    PushLine({});
    if (!sections_.empty()) ++sections_.back().lines;
  }
  BracketSection(section);
  PushLine(section);
  sections_.push_back({section, LineCount(), 0});
  IndexSection(SectionCount());
}

void clsINI::DeleteSection(std::string& section) {
  BracketSection(section);
  int s = FindSection(section);
  if (s < 0) return;
  if (SectionCount() == 1) {
    ClearBuffer();
    return;
  }
  const int start = sections_[static_cast<size_t>(s - 1)].start;
  const int count = sections_[static_cast<size_t>(s - 1)].lines;
  int first = start, last = LineCount();  // the lines removed, 1-based
  if (s < SectionCount()) {
    last = start + count;
    for (size_t i = static_cast<size_t>(s); i < sections_.size(); ++i) sections_[i].start -= count + 1;
  }
  for (int n = first; n <= last; ++n) liveBytes_ -= lines_[static_cast<size_t>(n - 1)].len;
  lines_.erase(lines_.begin() + (first - 1), lines_.begin() + last);
  sections_.erase(sections_.begin() + (s - 1));
  RebuildIndex();
  Compact();
}

void clsINI::DeleteKey(std::string& section, const std::string& key) {
  BracketSection(section);
  int s = FindSection(section);
  if (s < 0) return;
  int n = FindKey(s, key);
  if (n < 0) return;
  liveBytes_ -= lines_[static_cast<size_t>(n - 1)].len;
  lines_.erase(lines_.begin() + (n - 1));
  Section& sec = sections_[static_cast<size_t>(s - 1)];
  --sec.lines;
  DropKeys(sec);  // the lines after it moved up
  for (size_t i = static_cast<size_t>(s); i < sections_.size(); ++i) --sections_[i].start;
  Compact();
}

std::string clsINI::ListSections() const {
  std::string out;
  for (const auto& s : sections_) {
    out += win1252::Lower(s.name.substr(1, s.name.size() - 2));
    out += '\t';
  }
  return out;
}

std::string clsINI::ListKeys(const std::string& section) const {
  int s = FindSection(section);
  if (s < 0) return {};
  const Section& sec = sections_[static_cast<size_t>(s - 1)];
  std::string out;
  for (int n = sec.start + 1; n <= sec.start + sec.lines; ++n) {
    const std::string_view line = View(n);
    size_t p = line.find('=');
    if (p == std::string_view::npos) continue;
    out += win1252::Lower(line.substr(0, p));
    out += '\t';
  }
  return out;
}
