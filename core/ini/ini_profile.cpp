/*
 * Reads and writes single keys of an INI file through Profile. Reads use a parsed copy that is
 * kept between calls and loaded again when the file's stamp changes. Writes are queued in pending_
 * and also put into that copy, so a read sees them before they are on disk. Save then takes the
 * file's text afresh, applies the queue line by line and writes the result once, only if the text
 * differs. The free functions at the end do the same with a Profile that lives for one call.
 */
#include "core/ini/ini_profile.h"

#include <sys/stat.h>

#include <string_view>

#include "core/base/posix_io.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/ini/cls_ini.h"

namespace iniprofile {
namespace {

// Takes off one matching pair only: "a" in quotes gives a, while a lone quote or two different
// quotes stay as they are.
std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

bool IsSectionLine(std::string_view line) {
  const std::string_view t = tools::TrimBlanksView(line);
  return !t.empty() && t.front() == '[' && t.back() == ']';
}

// lowerKey must already be trimmed and lower-cased. The length test spares lower-casing keys that
// cannot match, and relies on Lower keeping the length.
bool IsKeyLine(const std::string& line, const std::string& lowerKey) {
  const size_t p = line.find('=');
  if (p == std::string::npos) return false;
  const std::string_view k = tools::TrimBlanksView(std::string_view(line).substr(0, p));
  return k.size() == lowerKey.size() && win1252::Lower(std::string(k)) == lowerKey;
}

// Sets the key's line among the file's lines; false when no line changed.
bool Apply(std::vector<std::string>& lines, const std::string& section, const std::string& key,
           const std::string& value) {
  std::string header = section;
  clsINI::BracketSection(header);
  const std::string lowerHeader = win1252::Lower(header);
  const std::string lowerKey = win1252::Lower(tools::TrimBlanks(key));
  // Each CR LF of a value becomes "/&&/", the suite's break inside a value, so
  // the line stays one line; a lone CR or LF is written as it is.
  std::string line =
      tools::TrimBlanks(key) + "=" + tools::FlattenBreaks(value, "/&&/", tools::Breaks::CrLfOnly);

  // lines.size() stands for "not found". The first matching header wins; a later duplicate section
  // is not touched.
  size_t start = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view t = tools::TrimBlanksView(lines[i]);
    if (IsSectionLine(t) && t.size() == lowerHeader.size() && win1252::Lower(std::string(t)) == lowerHeader) {
      start = i;
      break;
    }
  }
  if (start == lines.size()) {
    if (!lines.empty() && !tools::TrimBlanksView(lines.back()).empty()) lines.emplace_back();
    lines.push_back(header);
    lines.push_back(std::move(line));
    return true;
  }
  size_t end = start + 1;
  while (end < lines.size() && !IsSectionLine(lines[end])) ++end;
  for (size_t i = start + 1; i < end; ++i) {
    if (!IsKeyLine(lines[i], lowerKey)) continue;
    // The comparison is exact, case included: "Key=1" becomes "key=1" when the key is written that
    // way.
    if (lines[i] == line) return false;
    lines[i] = std::move(line);
    return true;
  }
  size_t at = end;
  // Keeps the blank line before the next header. With the header at 0, a key at 1, a blank at 2
  // and the next header at 3, at goes from 3 to 2. The first test keeps the header line itself out
  // of the check.
  if (at > start + 1 && tools::TrimBlanksView(lines[at - 1]).empty()) --at;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  return true;
}

}  // namespace

// Device and inode also tell apart a file replaced by another of the same size and time.
bool Profile::Stamp::operator==(const Stamp& o) const {
  return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
         modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
}

Profile::Stamp Profile::StampOf(const std::string& native) {
  Stamp s;
  if (native.empty()) return s;
  const posix_io::StatResult found = posix_io::Stat(native);
  if (!found) return s;
  const struct stat& st = found.st;
  s.exists = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  // The later of the content's and the inode's change: a file rewritten
  // in place keeps its inode.
  s.modified = st.st_mtim;
  // Putting an old modification time back still moves the inode's change time: 100 and 250 give
  // 250, so the stamp differs.
  if (st.st_ctim.tv_sec > s.modified.tv_sec ||
      (st.st_ctim.tv_sec == s.modified.tv_sec && st.st_ctim.tv_nsec > s.modified.tv_nsec))
    s.modified = st.st_ctim;
  return s;
}

Profile::Profile(std::string file) : file_(std::move(file)) {}
Profile::Profile(std::string file, std::string nativeFile)
    : file_(std::move(file)), native_(std::move(nativeFile)) {}

// An empty native_ selects translation of file_; otherwise native_ is the path used for stamps,
// reads and writes.
std::string Profile::NativeFile() const { return native_.empty() ? ospath::Native(file_) : native_; }
// Does not save: writes still queued are dropped, so the owner must call Save first.
Profile::~Profile() = default;

clsINI& Profile::Reader() {
  // Taken before the file is read: a change made during the read then shows as a new stamp next
  // time instead of being missed.
  const Stamp now = StampOf(NativeFile());
  if (reader_ && now == read_) return *reader_;
  if (!reader_) reader_ = std::make_unique<clsINI>();
  read_ = now;
  if (native_.empty())
    reader_->ReadIniFile(file_);
  else
    reader_->ReadNativeFile(file_, native_);
  // The writes not yet saved are read as they will stand.
  for (const Write& w : pending_) {
    // WriteTo may trim the key it is given, so it gets a copy.
    std::string k = w.key;
    reader_->WriteTo(w.section, k, w.value);
  }
  return *reader_;
}

size_t Profile::Get(const std::string& section, const std::string& key, const std::string& def,
                    std::string& value) {
  // A marker instead of def tells an absent key from an empty one: "key=" yields an empty value,
  // not the default. Only a stored value loses its quotes; only the default loses its trailing
  // blanks.
  const std::string missing = "\x01";
  std::string v = missing;
  if (!file_.empty() && !section.empty() && !key.empty()) {
    std::string k = key;
    v = Reader().ReadFrom(section, k, missing);
  }
  value = v == missing ? tools::TrimRightBlanks(def) : Unquote(v);
  return value.size();
}

bool Profile::Set(const std::string& section, const std::string& key, const std::string& value) {
  if (file_.empty() || tools::TrimBlanks(section).empty() || tools::TrimBlanks(key).empty()) return false;
  // A key holding "=" could never be found again: each write would add a line.
  if (key.find('=') != std::string::npos) return false;
  // True means queued, not saved. If no reader exists yet, Reader() replays the queue when it
  // builds one.
  pending_.push_back({section, key, value});
  if (reader_) {
    std::string k = key;
    reader_->WriteTo(section, k, value);
  }
  return true;
}

// Drops the parsed copy but not the queue, so the next read loads the file even if its stamp is
// unchanged.
void Profile::Forget() { reader_.reset(); }

bool Profile::Save() {
  if (pending_.empty()) return true;
  std::vector<Write> writes;
  writes.swap(pending_);
  reader_.reset();
  std::string text;
  const osfile::ReadStatus read =
      native_.empty() ? osfile::ReadAll(file_, text) : osfile::ReadNative(native_, text);
  // Stops before anything is written, so a file that could not be read is not replaced by one
  // holding just the queued keys.
  if (read == osfile::ReadStatus::Unreadable) return false;
  const std::string eol = ini::LineEndOf(text);
  std::vector<std::string> lines;
  if (!text.empty()) lines = ini::SplitLines(text);
  bool changed = false;
  // The |= runs Apply for each write, in the order queued, even after one has changed a line; the
  // last value set for a key wins.
  for (const Write& w : writes) changed |= Apply(lines, w.section, w.key, w.value);
  if (!changed) return true;
  size_t total = 0;
  for (const auto& l : lines) total += l.size() + eol.size();
  std::string out;
  out.reserve(total);
  for (const auto& l : lines) {
    out += l;
    out += eol;
  }
  // A key emptied and then given its value again changes nothing.
  if (out == text) return true;
  return native_.empty() ? osfile::WriteAtomic(file_, out) : osfile::WriteAtomicNative(native_, out);
}

size_t GetString(const std::string& section, const std::string& key, const std::string& def,
                 std::string& value, const std::string& file) {
  return Profile(file).Get(section, key, def, value);
}

bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& file) {
  Profile p(file);
  // Save runs only if Set accepted the write, and is needed because the destructor does not save.
  return p.Set(section, key, value) && p.Save();
}

size_t GetStringAt(const std::string& section, const std::string& key, const std::string& def,
                   std::string& value, const std::string& file, const std::string& nativeFile) {
  return Profile(file, nativeFile).Get(section, key, def, value);
}

bool WriteStringAt(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file, const std::string& nativeFile) {
  Profile p(file, nativeFile);
  return p.Set(section, key, value) && p.Save();
}

}  // namespace iniprofile
