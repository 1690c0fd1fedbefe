// clsINI: reading, writing and deleting keys and sections in the buffer.
#include <cerrno>

#include "core/cls_ini.h"
#include "core/win1252.h"

// Sections, keys and lines are numbered from 1, so line n sits at lines_[n - 1]. With trimming on,
// key is trimmed in the caller's own string; section is a copy.
std::string clsINI::ReadFrom(std::string section, std::string& key, const std::string& def) {
  BracketSection(section);
  int s = FindSection(section);
  if (s < 0) return def;
  if (KeysTrimmed()) key = ini::TrimSpaces(key);
  int n = FindKey(s, key);
  if (n < 0) return def;
  const std::string& line = lines_[static_cast<size_t>(n - 1)];
  // Only the first "=" splits the line: "a = b=c" gives "b=c".
  return ini::TrimSpaces(line.substr(line.find('=') + 1));
}

bool clsINI::WriteTo(std::string section, std::string& key, const std::string& value) {
  BracketSection(section);
  if (KeysTrimmed()) key = ini::TrimSpaces(key);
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
  const std::string line = key + "=" + ini::TrimSpaces(ini::OneLineValue(value));

  if (s < 0) {
    AddSection(section);
    lines_.push_back(line);
    sections_.back().lines = 1;
    changed_ = true;
    return true;
  }
  int n = FindKey(s, key);
  if (n > 0) {
    std::string& old = lines_[static_cast<size_t>(n - 1)];
    // An identical line leaves changed_ alone, so writing the same value again does not mark the
    // buffer as changed.
    if (old == line) return true;
    old = line;
    changed_ = true;
    return true;
  }
  Section& sec = sections_[static_cast<size_t>(s - 1)];
  int at = sec.start + sec.lines + 1;
  // A blank line closing the section stays after the new key.
  if (sec.lines > 0 && lines_[static_cast<size_t>(at - 2)].empty()) --at;
  lines_.insert(lines_.begin() + (at - 1), line);
  ++sec.lines;
  // s counts from 1, so index s is already the section after this one. The headers from there on
  // have moved down one line.
  for (size_t i = static_cast<size_t>(s); i < sections_.size(); ++i) ++sections_[i].start;
  changed_ = true;
  return true;
}

void clsINI::AddSection(std::string& section) {
  if (!lines_.empty() && !lines_.back().empty()) {
    // The separating blank belongs to the section before it, so that section's count must grow
    // with it.
    lines_.emplace_back();
    if (!sections_.empty()) ++sections_.back().lines;
  }
  BracketSection(section);
  lines_.push_back(section);
  sections_.push_back({section, LineCount(), 0});
  IndexSection(SectionCount());
}

void clsINI::DeleteSection(std::string& section) {
  BracketSection(section);
  int s = FindSection(section);
  if (s < 0) return;
  // A lone section takes the whole buffer with it, lines above its header included.
  if (SectionCount() == 1) {
    ClearBuffer();
    return;
  }
  Section gone = sections_[static_cast<size_t>(s - 1)];
  if (s == SectionCount()) {
    lines_.resize(static_cast<size_t>(gone.start - 1));
  } else {
    int removed = gone.lines + 1;
    lines_.erase(lines_.begin() + (gone.start - 1), lines_.begin() + (gone.start - 1 + removed));
    for (size_t i = static_cast<size_t>(s); i < sections_.size(); ++i) sections_[i].start -= removed;
  }
  sections_.erase(sections_.begin() + (s - 1));
  // Sections after the deleted one now have a number lower by one, so the index is built anew.
  RebuildIndex();
}

void clsINI::DeleteKey(std::string& section, const std::string& key) {
  BracketSection(section);
  int s = FindSection(section);
  if (s < 0) return;
  int n = FindKey(s, key);
  if (n < 0) return;
  lines_.erase(lines_.begin() + (n - 1));
  --sections_[static_cast<size_t>(s - 1)].lines;
  for (size_t i = static_cast<size_t>(s); i < sections_.size(); ++i) --sections_[i].start;
}

std::string clsINI::ListSections() const {
  std::string out;
  for (const auto& s : sections_) {
    // "[Main]" becomes "main"; a tab follows each name, the last one too.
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
    const std::string& line = lines_[static_cast<size_t>(n - 1)];
    size_t p = line.find('=');
    if (p == std::string::npos) continue;
    out += win1252::Lower(line.substr(0, p));
    out += '\t';
  }
  return out;
}
