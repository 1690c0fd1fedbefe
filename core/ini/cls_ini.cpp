#include "core/ini/cls_ini.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/text/adds_var.h"

namespace ini {

std::string LineEndOf(const std::string& text) {
  return std::string(LineSeparator(text, clsINI::Form::Current));
}

std::string_view LineSeparator(std::string_view text, clsINI::Form form) {
  if (form != clsINI::Form::Current) return "\r";
  if (text.find("\r\n") != std::string_view::npos) return "\r\n";
  if (text.find('\r') != std::string_view::npos) return "\r";
  if (text.find('\n') != std::string_view::npos) return "\n";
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
  if (text.empty()) out.emplace_back();
  return out;
}

}  // namespace ini

namespace {

std::string ErrorText(int err) { return "Error " + std::to_string(err) + " (" + std::strerror(err) + ")"; }

uint32_t EqOf(std::string_view line) {
  const size_t p = line.find('=');
  return p == std::string_view::npos ? UINT32_MAX : static_cast<uint32_t>(p);
}

inline bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // the usual case: the same spelling
  for (size_t i = 0; i < a.size(); ++i) {
    if (win1252::ToLower(static_cast<unsigned char>(a[i])) !=
        win1252::ToLower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// A hash of the lower-cased key; never 0, which marks an empty slot.  Keys
// are mostly plain ASCII: eight such bytes are lower-cased and mixed at a
// time, any other byte through the code page's table.
uint32_t KeyHash(std::string_view key) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
  size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, key.data() + i, 8);
    if ((w & kHigh) == 0) {
      // Bytes from "A" to "Z" gain 0x20.
      const uint64_t aboveZ = w + (0x7F - 'Z') * kOnes;
      const uint64_t fromA = w + (0x80 - 'A') * kOnes;
      w |= ((fromA ^ aboveZ) & kHigh) >> 2;
    } else {
      for (int b = 0; b < 8; ++b) {
        const uint64_t shift = 8u * static_cast<unsigned>(b);
        const uint64_t c = win1252::ToLower(static_cast<unsigned char>((w >> shift) & 0xFF));
        w = (w & ~(0xFFull << shift)) | (c << shift);
      }
    }
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  for (; i < key.size(); ++i)
    h = (h ^ win1252::ToLower(static_cast<unsigned char>(key[i]))) * 0x100000001B3ull;
  h ^= h >> 29;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 32;
  const uint32_t r = static_cast<uint32_t>(h);
  return r ? r : 1;
}

// Sections this long get a key index at their first look-up; shorter ones
// are scanned, which is as quick and costs nothing.
constexpr int kIndexedSection = 16;
// Files with more sections than this look them up in a map.
constexpr int kIndexedSections = 16;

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

bool clsINI::SameName(std::string_view a, std::string_view b) { return SameKey(a, b); }

void clsINI::BracketSection(std::string& section) {
  if (!section.empty() && section.front() == '[' && section.back() == ']') return;
  if (section.empty() || section.front() != '[') {
    // "[" and the trimmed name, closed unless the name ends in "]".
    const std::string_view name = tools::TrimBlanksView(section);
    std::string out;
    out.reserve(name.size() + 2);
    out += '[';
    out += name;
    if (out.back() != ']') out += ']';
    section = std::move(out);
    return;
  }
  section = std::string(tools::TrimBlanksView(section)) + "]";
}

int clsINI::FindSection(const std::string& section) const {
  if (memoValid_ && memoName_ == section) return memoIndex_;
  // The lower-cased name, bracketed unless it begins with "[", built on
  // the stack for the usual short name.
  const bool wrap = section.empty() || section.front() != '[';
  const size_t size = section.size() + (wrap ? 2 : 0);
  char local[128];
  std::string heap;
  char* out = local;
  if (size > sizeof local) {
    heap.resize(size);
    out = heap.data();
  }
  size_t o = 0;
  if (wrap) out[o++] = '[';
  for (char c : section) out[o++] = static_cast<char>(win1252::ToLower(static_cast<unsigned char>(c)));
  if (wrap) out[o++] = ']';
  const std::string_view wanted(out, o);
  int found = -1;
  if (SectionCount() <= kIndexedSections) {
    // A few sections, as most files have: a scan costs less than a map.
    for (int i = 1; i <= SectionCount() && found < 0; ++i)
      if (SameKey(sections_[static_cast<size_t>(i - 1)].name, wanted)) found = i;
  } else {
    if (!indexBuilt_) {
      indexBuilt_ = true;
      for (int i = 1; i <= SectionCount(); ++i) IndexSection(i);
    }
    auto it = index_.find(wanted);
    if (it != index_.end()) found = it->second;
  }
  memoName_ = section;
  memoRawValid_ = false;  // ReadFrom sets it again for its own name
  memoIndex_ = found;
  memoValid_ = true;
  return found;
}

bool clsINI::KeyAt(int n, std::string_view& key) const {
  const LineRef& r = lines_[static_cast<size_t>(n - 1)];
  if (r.eq == kNoEq) return false;
  key = tools::TrimBlanksView(std::string_view(store_.data() + r.off, r.eq));
  return true;
}

int clsINI::ScanKey(const Section& s, std::string_view key) const {
  for (int n = s.start + 1; n <= s.start + s.lines; ++n) {
    const LineRef& r = lines_[static_cast<size_t>(n - 1)];
    if (r.eq == kNoEq) continue;
    // The key's trimmed bounds, tested by length before any letter.
    const char* p = store_.data() + r.off;
    size_t b = 0, e = r.eq;
    while (e > 0 && p[e - 1] == ' ') --e;
    while (b < e && p[b] == ' ') ++b;
    if (e - b == key.size() && SameKey(std::string_view(p + b, e - b), key)) return n;
  }
  return -1;
}

void clsINI::InsertKey(const Section& s, int line) const {
  std::string_view k;
  if (!KeyAt(line, k)) return;
  const uint32_t h = KeyHash(k);
  const size_t mask = s.keys.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    KeySlot& slot = s.keys[i];
    if (slot.rel == 0) {
      slot = {h, static_cast<uint32_t>(line - s.start)};
      ++s.keyCount;
      return;
    }
    std::string_view other;
    if (slot.hash == h && KeyAt(s.start + static_cast<int>(slot.rel), other) && SameKey(other, k)) {
      s.duplicates = true;
      return;  // an earlier line holds the key: it stays the one found
    }
  }
}

void clsINI::BuildKeys(const Section& s) const {
  // Every key line in order, so the first line of a key is the one kept;
  // at most half the slots in use.
  size_t size = 64;
  while (size < static_cast<size_t>(s.lines) * 2 + 2) size *= 2;
  s.keys.assign(size, KeySlot{});
  s.keyCount = 0;
  s.duplicates = false;
  s.lastHit = 0;
  for (int n = s.start + 1; n <= s.start + s.lines; ++n) InsertKey(s, n);
}

void clsINI::AddKey(const Section& s, int line) const {
  if (s.keys.empty()) return;  // not built: the next look-up builds it
  if ((s.keyCount + 1) * 2 > s.keys.size())
    BuildKeys(s);  // the line is in the section already
  else
    InsertKey(s, line);
}

int clsINI::FindKey(int sectionIndex, const std::string& key) const { return KeyLine(sectionIndex, key); }

std::string clsINI::ValueIn(int sectionIndex, std::string_view key, const std::string& def) const {
  const int n = sectionIndex < 0 ? -1 : KeyLine(sectionIndex, key);
  if (n < 0) return def;
  const LineRef& r = lines_[static_cast<size_t>(n - 1)];
  return std::string(tools::TrimBlanksView(View(n).substr(r.eq + 1)));
}

void clsINI::ForEachKey(int sectionIndex,
                        const std::function<void(std::string_view, std::string_view)>& visit) const {
  if (sectionIndex < 1 || sectionIndex > SectionCount()) return;
  const Section& s = sections_[static_cast<size_t>(sectionIndex - 1)];
  for (int n = s.start + 1; n <= s.start + s.lines; ++n) {
    std::string_view key;
    if (!KeyAt(n, key)) continue;
    const LineRef& r = lines_[static_cast<size_t>(n - 1)];
    visit(key, tools::TrimBlanksView(View(n).substr(r.eq + 1)));
  }
}

int clsINI::KeyLine(int sectionIndex, std::string_view key) const {
  if (sectionIndex < 1 || sectionIndex > SectionCount()) return -1;
  const Section& s = sections_[static_cast<size_t>(sectionIndex - 1)];
  if (s.lines < kIndexedSection) return ScanKey(s, key);
  if (s.keys.empty()) BuildKeys(s);
  std::string_view k;
  if (!s.duplicates && s.lastHit > 0 && s.lastHit < s.lines) {
    // Keys are mostly read in the order of their lines: the line after the
    // last one found comes first.  With no key held twice in the section,
    // a line that holds the key is the one.
    const int n = s.start + s.lastHit + 1;
    if (KeyAt(n, k) && SameKey(k, key)) {
      ++s.lastHit;
      return n;
    }
  }
  const uint32_t h = KeyHash(key);
  const size_t mask = s.keys.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    const KeySlot& slot = s.keys[i];
    if (slot.rel == 0) return -1;
    const int n = s.start + static_cast<int>(slot.rel);
    if (slot.hash == h && KeyAt(n, k) && SameKey(k, key)) {
      s.lastHit = static_cast<int>(slot.rel);
      return n;
    }
  }
}

bool clsINI::FileExists(const std::string& path) { return osfile::Exists(path); }

void clsINI::IndexSection(int index) const {
  memoValid_ = false;
  if (indexBuilt_) index_.emplace(win1252::Lower(sections_[static_cast<size_t>(index - 1)].name), index);
}

void clsINI::RebuildIndex() {
  memoValid_ = false;
  index_.clear();
  indexBuilt_ = false;  // built again at the next look-up that needs it
}

clsINI::LineRef clsINI::Store(std::string_view text) {
  if (text.size() > UINT32_MAX) text = text.substr(0, UINT32_MAX);
  if (!text.empty() && text.data() >= store_.data() && text.data() < store_.data() + store_.size()) {
    // The text lies in the store itself, which the append may move.
    const std::string copy(text);
    return Store(copy);
  }
  LineRef r{store_.size(), static_cast<uint32_t>(text.size()), EqOf(text)};
  store_.append(text);
  liveBytes_ += text.size();
  return r;
}

void clsINI::SetLine(int n, std::string_view text) {
  LineRef& r = lines_[static_cast<size_t>(n - 1)];
  liveBytes_ -= r.len;
  if (text.size() <= r.len) {
    // Fits where the old line stood: no growth.
    std::memmove(store_.data() + r.off, text.data(), text.size());
    r.len = static_cast<uint32_t>(text.size());
    r.eq = EqOf(text);
    liveBytes_ += r.len;
  } else {
    r = Store(text);
  }
  Compact();
}

void clsINI::InsertLine(int n, std::string_view text) {
  LineRef r = Store(text);
  lines_.insert(lines_.begin() + (n - 1), r);
  Compact();
}

void clsINI::Compact() {
  // Replaced lines leave their old bytes behind; once they outweigh the
  // live ones the store is rebuilt, so a buffer written for days stays small.
  if (store_.size() < 65536 || store_.size() < 2 * liveBytes_) return;
  std::string packed;
  packed.reserve(liveBytes_);
  for (LineRef& r : lines_) {
    const size_t off = packed.size();
    packed.append(store_, r.off, r.len);
    r.off = off;
  }
  store_ = std::move(packed);
  liveBytes_ = store_.size();
}

void clsINI::ClearBuffer() {
  memoValid_ = false;
  indexBuilt_ = false;
  lines_.clear();
  sections_.clear();
  index_.clear();
  store_.clear();
  liveBytes_ = 0;
}

// Cuts the text into trimmed lines, in place: the lines point into it.
void clsINI::LoadLines(std::string text) {
  store_ = std::move(text);
  const std::string_view t(store_);
  // One slot a line end, counted in a big text so its index is allocated
  // once; a small one takes a guess.
  size_t count = t.size() / 16 + 8;
  sections_.reserve(8);
  if (t.size() > 65536) {
    const char end = ini::LineSeparator(t, form_).back();
    count = 1;
    const char* last = t.data() + t.size();
    for (const char* p = t.data(); (p = static_cast<const char*>(std::memchr(p, end, last - p))); ++p)
      ++count;
  }
  lines_.reserve(count);
  ini::ForEachLine(t, form_, [this, &t](std::string_view line) {
    const size_t off = static_cast<size_t>(line.data() - t.data());
    lines_.push_back({off, static_cast<uint32_t>(line.size()), EqOf(line)});
    liveBytes_ += line.size();
    if (IsSectionLine(line)) {
      sections_.push_back({std::string(line), LineCount(), 0});
      IndexSection(SectionCount());
    } else if (!sections_.empty()) {
      ++sections_.back().lines;
    }
  });
  // Long sections index their keys now, while their lines are at hand.
  for (const Section& sec : sections_)
    if (sec.lines >= kIndexedSection) BuildKeys(sec);
}

void clsINI::ReadIniFile(const std::string& fileName) { Load(fileName, nullptr); }

// A lock not held has no native path: the load then fails as unreadable.
void clsINI::ReadLockedFile(const std::string& fileName, const osfile::FileLock& lock) {
  Load(fileName, &lock.native());
}

void clsINI::ReadNativeFile(const std::string& fileName, const std::string& nativePath) {
  Load(fileName, &nativePath);
}

void clsINI::Load(const std::string& fileName, const std::string* native) {
  ClearBuffer();
  fileName_ = fileName;
  native_ = native ? *native : std::string();
  unreadable_.clear();
  std::string text;
  osfile::ReadStatus st = osfile::ReadStatus::Unreadable;
  errno = ENOLCK;
  if (!native)
    st = osfile::ReadAll(fileName, text, &loadedStamp_);
  else if (!native->empty())
    st = osfile::ReadNative(*native, text, &loadedStamp_);
  else
    loadedStamp_ = osfile::FileStamp{};
  int err = errno;
  if (st == osfile::ReadStatus::Unreadable) {
    // Loads as empty, as a missing file would, but the buffer must never
    // be saved over a file whose content it does not hold.
    unreadable_ = fileName;
    lastError_ = ErrorText(err ? err : EIO) + " occurred while reading " + fileName + " from disk.";
    text.clear();
  }
  if (form_ != Form::Current && st == osfile::ReadStatus::Missing) {
    lastError_ = ErrorText(ENOENT) + " occurred while reading " + fileName + " from disk.";
  }
  LoadLines(std::move(text));
  changed_ = false;
}

void clsINI::ReadIniText(const std::string& fileName, std::string text, const osfile::FileStamp& stamp) {
  ClearBuffer();
  fileName_ = fileName;
  native_.clear();
  unreadable_.clear();
  loadedStamp_ = stamp;
  LoadLines(std::move(text));
  changed_ = false;
}

std::string clsINI::Text() const {
  std::string text;
  text.reserve(liveBytes_ + 2 * lines_.size());
  for (int n = 1; n <= LineCount(); ++n) {
    text += tools::TrimBlanksView(View(n));
    text += "\r\n";
  }
  return text;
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
  const std::string text = Text();
  if (!(native_.empty() ? osfile::WriteAtomic(fileName_, text) : osfile::WriteAtomicNative(native_, text))) {
    lastError_ = ErrorText(errno ? errno : EIO) + " occurred while writing " + fileName_ + " to disk.";
    RaiseError(lastError_, "WriteIniFile");
    return;
  }
  changed_ = false;
}
