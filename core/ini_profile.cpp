/*
 * Reads and writes single keys of an INI file given by its path, loading the file anew for each
 * lookup or change. GetString leaves the search to a temporary clsINI, while WriteString works on
 * the file's lines itself: it finds the section, then the key within it, and replaces or inserts
 * one line. The joined lines then go to osfile::WriteAtomic, whose result is the answer.
 */
#include "core/ini_profile.h"

#include <vector>

#include "core/cls_ini.h"
#include "core/os_file.h"
#include "core/win1252.h"

namespace iniprofile {
namespace {

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Unquote(const std::string& v) {
  // The length check keeps a lone quote from being taken as both ends of a pair.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

bool IsKeyLine(const std::string& line, const std::string& lowerKey) {
  size_t p = line.find('=');
  return p != std::string::npos && win1252::Lower(ini::TrimSpaces(line.substr(0, p))) == lowerKey;
}

}  // namespace

size_t GetString(const std::string& section, const std::string& key, const std::string& def,
                 std::string& value, const std::string& file) {
  // Passed as the default, this marker tells a key that was not found from one that is there with
  // an empty value.
  const std::string missing = "\x01";
  std::string k = key;
  std::string v = missing;
  if (!file.empty() && !section.empty() && !key.empty()) {
    clsINI ini;
    ini.ReadIniFile(file);
    v = ini.ReadFrom(section, k, missing);
  }
  value = v == missing ? TrimRight(def) : Unquote(v);
  return value.size();
}

bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& file) {
  if (file.empty() || ini::TrimSpaces(section).empty() || ini::TrimSpaces(key).empty()) return false;
  std::string text;
  // A missing file is no error here: text stays empty, and the section and key become the new
  // file.
  if (osfile::ReadAll(file, text) == osfile::ReadStatus::Unreadable) return false;
  const std::string eol = ini::LineEndOf(text);
  std::vector<std::string> lines;
  if (!text.empty()) lines = ini::SplitLines(text);

  std::string header = section;
  clsINI::BracketSection(header);
  const std::string lowerHeader = win1252::Lower(header);
  const std::string lowerKey = win1252::Lower(ini::TrimSpaces(key));
  const std::string line = ini::TrimSpaces(key) + "=" + ini::OneLineValue(value);

  // start equal to lines.size() means that the section was not found; the first matching header
  // wins.
  size_t start = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string t = ini::TrimSpaces(lines[i]);
    if (clsINI::IsSectionLine(t) && win1252::Lower(t) == lowerHeader) {
      start = i;
      break;
    }
  }
  if (start == lines.size()) {
    if (!lines.empty() && !ini::TrimSpaces(lines.back()).empty()) lines.emplace_back();
    lines.push_back(header);
    lines.push_back(line);
  } else {
    size_t end = start + 1;
    while (end < lines.size() && !clsINI::IsSectionLine(ini::TrimSpaces(lines[end]))) ++end;
    size_t found = end;
    for (size_t i = start + 1; i < end; ++i) {
      if (IsKeyLine(lines[i], lowerKey)) {
        found = i;
        break;
      }
    }
    if (found < end) {
      // The whole line is compared, so "Name=5" is rewritten as "name=5" when the caller spells
      // the key that way.
      if (lines[found] == line) return true;
      lines[found] = line;
    } else {
      size_t at = end;
      // The new key goes above one blank line that closes the section. Directly under the header
      // there is no such line to step over.
      if (at > start + 1 && ini::TrimSpaces(lines[at - 1]).empty()) --at;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    }
  }
  std::string out;
  for (const auto& l : lines) out += l + eol;
  return osfile::WriteAtomic(file, out);
}

}  // namespace iniprofile
