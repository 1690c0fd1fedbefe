#pragma once
// The profile services: read or write one key of a named INI file, each
// call going to the file itself (nothing is kept in memory).  The
// configuration editor reaches its INI files through these.  Names and the
// file's lines follow the suite's INI dialect; a write changes only the
// line of its key (or adds the key, or the section and the key) and keeps
// every other byte of the file.
#include <string>

namespace iniprofile {

// The value of key in section of file, trimmed of spaces, with one pair of
// matching quotes around it removed; def (trailing spaces removed) when the
// file, the section or the key is missing.  Returns the value's length.
size_t GetString(const std::string& section, const std::string& key, const std::string& def,
                 std::string& value, const std::string& file);

// Sets key to value, creating the section or the file when missing.  False
// when nothing was written: an empty section or key, or a file that exists
// but could not be read (never replaced by a guess), or a failed write.
bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& file);

}  // namespace iniprofile
