/*
 * Loads an INI file into a list of trimmed lines, finds sections and keys in it without regard to
 * case, and writes it back. ReadIniFile splits the text and hands each line to AppendLine, which
 * also records the sections and their index. FindSection turns a name into a section number, and
 * FindKey turns that number and a key into a line number; both count from 1 and give -1 when
 * nothing is found. WriteIniFile writes only when changed_ is set and LoadFailed() is false.
 */
#include "core/cls_ini.h"

#include <cerrno>
#include <cstring>

#include "core/adds_var.h"
#include "core/os_file.h"
#include "core/win1252.h"

namespace ini {

// Strips spaces only, so tabs stay. A text of nothing but spaces becomes empty.
std::string TrimSpaces(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Picks one separator for the whole text: a CR LF anywhere wins over a lone CR, and that over a
// lone LF. A text with both CR LF and lone LF is therefore cut at the CR LF only, and the lone LF
// stays inside its line.
std::string LineEndOf(const std::string& text) {
  if (text.find("\r\n") != std::string::npos) return "\r\n";
  if (text.find('\r') != std::string::npos) return "\r";
  if (text.find('\n') != std::string::npos) return "\n";
  return "\r\n";
}

std::vector<std::string> SplitLines(const std::string& text) {
  const std::string sep = LineEndOf(text);
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t e = text.find(sep, pos);
    if (e == std::string::npos) {
      out.push_back(text.substr(pos));
      break;
    }
    out.push_back(text.substr(pos, e - pos));
    pos = e + sep.size();
  }
  // Empty text still gives one empty line, whereas a separator at the very end of a text adds
  // none.
  if (text.empty()) out.emplace_back();
  return out;
}

// Only CR LF pairs are replaced; a lone CR or LF passes through.
std::string OneLineValue(const std::string& value) {
  if (value.find("\r\n") == std::string::npos) return value;
  std::string out;
  out.reserve(value.size() + 8);
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
      out += "/&&/";
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

}  // namespace ini

namespace {

// The older engine's line input: CR or CR LF end a line; a lone LF does not.
std::vector<std::string> SplitLinesOlder(const std::string& text) {
  // Unlike ini::SplitLines, empty text gives no lines at all.
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t e = text.find('\r', pos);
    if (e == std::string::npos) {
      out.push_back(text.substr(pos));
      break;
    }
    out.push_back(text.substr(pos, e - pos));
    pos = e + 1;
    // Skips the LF of a CR LF pair, which would otherwise become the first character of the next
    // line.
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return out;
}

std::string ErrorText(int err) { return "Error " + std::to_string(err) + " (" + std::strerror(err) + ")"; }

}  // namespace

std::string clsINI::Var_Reverse(const std::string& sSource) { return AddsVar::Var_Reverse(sSource); }

std::string clsINI::File_ReadBinary(const std::string& FileName, bool, bool) {
  std::string content;
  osfile::ReadAll(FileName, content);
  return content;
}

std::string clsINI::Var_GetPart(std::string& StartStrg, const std::string& Delimiter,
                                bool ResultWithOutDelimiter) {
  return AddsVar::Var_GetPart(StartStrg, Delimiter, ResultWithOutDelimiter);
}

// Expects a trimmed line: a space after the "]" would make it an ordinary line.
bool clsINI::IsSectionLine(const std::string& line) {
  return !line.empty() && line.front() == '[' && line.back() == ']';
}

// Rewrites the caller's string in place: " Main " and "[Main" both become "[Main]", and an empty
// name becomes "[]".
void clsINI::BracketSection(std::string& section) {
  if (section.empty() || section.front() != '[') {
    std::string name = ini::TrimSpaces(section);
    section.assign(1, '[');
    section += name;
  }
  if (section.back() != ']') section = ini::TrimSpaces(section) + "]";
}

int clsINI::FindSection(const std::string& section) const {
  // Index keys are lower case with brackets, so the name is brought to that form first: "Main" and
  // "[MAIN]" both look up "[main]".
  std::string wanted = win1252::Lower(section);
  if (wanted.empty() || wanted.front() != '[') wanted = "[" + wanted + "]";
  auto it = index_.find(wanted);
  return it == index_.end() ? -1 : it->second;
}

// The key must come without surrounding spaces, since only the line's side is trimmed. A -1 from
// FindSection can be passed straight in and gives -1 again.
int clsINI::FindKey(int sectionIndex, const std::string& key) const {
  if (sectionIndex < 1 || sectionIndex > SectionCount()) return -1;
  const Section& s = sections_[static_cast<size_t>(sectionIndex - 1)];
  const std::string wanted = win1252::Lower(key);
  for (int n = s.start + 1; n <= s.start + s.lines; ++n) {
    const std::string& line = lines_[static_cast<size_t>(n - 1)];
    size_t p = line.find('=');
    if (p == std::string::npos) continue;
    // The text before "=", trimmed, compared in lower case without copying.
    size_t b = 0, e = p;
    while (b < e && line[b] == ' ') ++b;
    while (e > b && line[e - 1] == ' ') --e;
    if (e - b != wanted.size()) continue;
    size_t i = 0;
    while (i < wanted.size() && win1252::ToLower(static_cast<unsigned char>(line[b + i])) ==
                                    static_cast<unsigned char>(wanted[i])) {
      ++i;
    }
    if (i == wanted.size()) return n;
  }
  return -1;
}

bool clsINI::FileExists(const std::string& path) { return osfile::Exists(path); }

void clsINI::IndexSection(int index) {
  // emplace does not replace an existing entry, so of several sections with the same name the
  // first one is found.
  index_.emplace(win1252::Lower(sections_[static_cast<size_t>(index - 1)].name), index);
}

// The index holds section numbers, so it is stale as soon as sections are inserted, removed or
// renamed.
void clsINI::RebuildIndex() {
  index_.clear();
  for (int i = 1; i <= SectionCount(); ++i) IndexSection(i);
}

// Lines before the first header are kept in lines_, and so are saved, but they belong to no
// section and FindKey does not reach them.
void clsINI::AppendLine(std::string line) {
  lines_.push_back(ini::TrimSpaces(line));
  const std::string& l = lines_.back();
  if (IsSectionLine(l)) {
    // LineCount() already includes the header just pushed, which makes it the header's own number
    // counted from 1.
    sections_.push_back({l, LineCount(), 0});
    IndexSection(SectionCount());
  } else if (!sections_.empty()) {
    ++sections_.back().lines;
  }
}

void clsINI::ClearBuffer() {
  lines_.clear();
  sections_.clear();
  index_.clear();
}

void clsINI::ReadIniFile(const std::string& fileName) {
  ClearBuffer();
  fileName_ = fileName;
  unreadable_.clear();
  std::string text;
  osfile::ReadStatus st = osfile::ReadAll(fileName, text);
  // Taken at once, before a later call can overwrite errno.
  int err = errno;
  if (st == osfile::ReadStatus::Unreadable) {
    // Loads as empty, as a missing file would, but the buffer must never
    // be saved over a file whose content it does not hold.
    unreadable_ = fileName;
    lastError_ = ErrorText(err ? err : EIO) + " occurred while reading " + fileName + " from disk.";
    text.clear();
  }
  if (form_ == Form::Current) {
    std::vector<std::string> lines = ini::SplitLines(text);
    lines_.reserve(lines.size());
    for (auto& l : lines) AppendLine(std::move(l));
  } else {
    if (st == osfile::ReadStatus::Missing) {
      lastError_ = ErrorText(ENOENT) + " occurred while reading " + fileName + " from disk.";
    }
    for (auto& l : SplitLinesOlder(text)) AppendLine(std::move(l));
  }
  // Loading is not a change, so a WriteIniFile straight after it does nothing.
  changed_ = false;
}

void clsINI::WriteIniFile() {
  if (fileName_.empty() || !changed_) return;
  if (LoadFailed()) {
    lastError_ = "Error " + std::to_string(EIO) +
                 " (the file could not be read when loaded) occurred while writing " + fileName_ +
                 " to disk.";
    RaiseError(lastError_, "WriteIniFile");
    return;
  }
  std::string text;
  size_t total = 0;
  for (const auto& l : lines_) total += l.size() + 2;
  text.reserve(total);
  // Lines go out with CR LF whatever line end they were read with.
  for (const auto& l : lines_) {
    text += ini::TrimSpaces(l);
    text += "\r\n";
  }
  if (!osfile::WriteAtomic(fileName_, text)) {
    lastError_ = ErrorText(errno ? errno : EIO) + " occurred while writing " + fileName_ + " to disk.";
    RaiseError(lastError_, "WriteIniFile");
    return;
  }
  // Reached only after a successful write; after a failure changed_ stays set and a later call
  // tries again.
  changed_ = false;
}
