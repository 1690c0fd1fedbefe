#pragma once
// clsINI: one INI file of the suite's dialect held in memory.
//
// The buffer keeps the file's lines, each trimmed of spaces, and an index of
// its sections.  Reads and writes of keys work on memory; a write marks the
// buffer changed; the file is written back whole, and only when changed, by
// WriteIniFile.  No operation throws: failures end the operation quietly and
// leave their text in LastError().
//
// Dialect: a file holding CR LF is cut at CR LF only, otherwise at CR, else
// at LF.  "[name]" lines are section headers; other lines holding "=" are
// key lines (key before the first "=", both sides trimmed).  Sections and
// keys match without regard to case (Windows-1252 lower case).  A saved
// file ends every line with CR LF.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/base/text_tools.h"
#include "core/files/os_file.h"

class clsINI {
 public:
  // How the file is cut into lines and keys are taken.  Current is the
  // engine of every program but the two company report programs, which
  // carry an older one: it reads line by line (CR or CR LF end a line, a
  // lone LF stays inside it), takes a missing file for a failed load and an
  // empty file for no lines; OlderKeysAsGiven also uses keys untrimmed.
  enum class Form { Current, Older, OlderKeysAsGiven };

  clsINI() = default;
  explicit clsINI(Form form) : form_(form) {}

  // The file the buffer belongs to; empty: none, never saved.  Setting it
  // neither loads nor saves.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& name) {
    fileName_ = name;
    native_.clear();
  }

  static std::string Var_Reverse(const std::string& sSource);
  // The whole file as bytes; empty when missing or unreadable.
  static std::string File_ReadBinary(const std::string& FileName, bool ReadOnly = false,
                                     bool BinaryMode = false);
  // The text before the first Delimiter followed by the delimiter's first
  // character (without it when ResultWithOutDelimiter); StartStrg keeps the
  // text after the delimiter.  No delimiter: empty, StartStrg untouched.
  static std::string Var_GetPart(std::string& StartStrg, const std::string& Delimiter,
                                 bool ResultWithOutDelimiter = false);

  // The value of key in section, trimmed; def exactly as given when the
  // section or key is missing.  The key is trimmed in the caller's variable.
  std::string ReadFrom(std::string section, std::string& key, const std::string& def);
  // Sets key to value (trimmed).  The same line already stored changes
  // nothing; a new key goes after the section's last line, before a blank
  // line that closes it; a missing section is appended.  A key holding "="
  // is refused (it could never be found again): false, nothing written,
  // the reason in LastError().
  bool WriteTo(std::string section, std::string& key, const std::string& value);

  void ReadIniFile(const std::string& fileName);
  // Loads the file a lock holds, by the native path it locked exactly as
  // it was resolved; WriteIniFile then saves that file, and what is said
  // about it names `fileName`, the suite's name for it.  (SetFileName or
  // another load bind the buffer to a suite name again.)
  void ReadLockedFile(const std::string& fileName, const osfile::FileLock& lock);
  // The same for a native path taken exactly as it is spelt (no name on
  // the way matched again without regard to case).
  void ReadNativeFile(const std::string& fileName, const std::string& nativePath);
  // Loads the text of a file already read whole (its time given) as
  // ReadIniFile loads the file.
  void ReadIniText(const std::string& fileName, std::string text, const osfile::FileStamp& stamp);
  void WriteIniFile();
  // The file's text as WriteIniFile saves it: every line trimmed and ended
  // by CR LF.  For a caller that saves the buffer itself (to a file it
  // knows by its native path) and must know the bytes it stored.
  std::string Text() const;
  void ClearBuffer();
  void AddSection(std::string& section);
  void DeleteSection(std::string& section);
  // Each section name in lower case without brackets, followed by a TAB;
  // empty when there are no sections.
  std::string ListSections() const;
  void DeleteKey(std::string& section, const std::string& key);
  // Each key of the section in lower case, untrimmed, followed by a TAB.
  std::string ListKeys(const std::string& section) const;

  // The buffer, 1-based as the dialect's documents count lines.
  int LineCount() const { return static_cast<int>(lines_.size()); }
  std::string Line(int n) const { return std::string(View(n)); }
  bool Changed() const { return changed_; }
  int SectionCount() const { return static_cast<int>(sections_.size()); }
  const std::string& SectionName(int i) const { return sections_[static_cast<size_t>(i - 1)].name; }
  int SectionStart(int i) const { return sections_[static_cast<size_t>(i - 1)].start; }
  int SectionLines(int i) const { return sections_[static_cast<size_t>(i - 1)].lines; }
  const std::string& LastError() const { return lastError_; }
  // True when the last load found the file but could not read it: such a
  // buffer is never saved over that file.
  bool LoadFailed() const { return !unreadable_.empty() && unreadable_ == fileName_; }
  // The time of last change of the file the last load read (unknown when
  // it read none).
  const osfile::FileStamp& LoadedStamp() const { return loadedStamp_; }

  static bool IsSectionLine(std::string_view line) {
    return !line.empty() && line.front() == '[' && line.back() == ']';
  }
  // Whether two section names or keys are the same without regard to case,
  // as look-ups compare them.
  static bool SameName(std::string_view a, std::string_view b);
  static void BracketSection(std::string& section);
  // Section index (1-based) or -1; line number or -1.
  int FindSection(const std::string& section) const;
  int FindKey(int sectionIndex, const std::string& key) const;
  // What ReadFrom gives for a section already found (FindSection of its
  // bracketed name; -1 gives def) and a key already trimmed: a reader of
  // many keys of one section looks the section up once.
  std::string ValueIn(int sectionIndex, std::string_view key, const std::string& def) const;
  // Each key line of a section already found, in order: its key and its
  // value, both trimmed.  A reader of most keys of a section visits its
  // lines once; the first line of a key is the one ReadFrom reads.
  void ForEachKey(int sectionIndex,
                  const std::function<void(std::string_view, std::string_view)>& visit) const;
  static bool FileExists(const std::string& path);

 private:
  // A line of the buffer: its bytes in store_.  Loaded lines point into
  // the file's text as read (trimmed in place, no copy); changed and new
  // lines are appended to store_.
  struct LineRef {
    size_t off = 0;
    uint32_t len = 0;
    uint32_t eq = kNoEq;  // where its first "=" stands
  };
  static constexpr uint32_t kNoEq = UINT32_MAX;
  // One key of a section's index: the hash of its lower-cased key and its
  // line's offset from the header (0: an empty slot).
  struct KeySlot {
    uint32_t hash = 0;
    uint32_t rel = 0;
  };
  struct Section {
    Section(std::string n, int s, int l) : name(std::move(n)), start(s), lines(l) {}
    std::string name;  // header line as it stands, brackets included
    int start = 0;     // line number of the header
    int lines = 0;     // lines after the header up to the next one
    // Keys of a long section, built at its first look-up so that reading
    // every key of a big section stays linear; empty: not built.
    mutable std::vector<KeySlot> keys;
    mutable size_t keyCount = 0;
    mutable bool duplicates = false;  // some key is held by two lines
    mutable int lastHit = 0;          // the line last found, from the header
  };

  void RaiseError(const std::string&, const std::string&) {}
  void RebuildIndex();
  void IndexSection(int index) const;
  bool KeysTrimmed() const { return form_ != Form::OlderKeysAsGiven; }

  std::string_view View(int n) const {
    const LineRef& r = lines_[static_cast<size_t>(n - 1)];
    return std::string_view(store_.data() + r.off, r.len);
  }
  LineRef Store(std::string_view text);
  void SetLine(int n, std::string_view text);
  void InsertLine(int n, std::string_view text);
  void PushLine(std::string_view text) { InsertLine(LineCount() + 1, text); }
  void Compact();
  void LoadLines(std::string text);
  // ReadIniFile, or ReadNativeFile when `native` is given (empty: a lock
  // not held, which reads as unreadable).
  void Load(const std::string& fileName, const std::string* native);

  // The trimmed key of line n; false for a line without "=".
  bool KeyAt(int n, std::string_view& key) const;
  int ScanKey(const Section& s, std::string_view key) const;
  int KeyLine(int sectionIndex, std::string_view key) const;
  void BuildKeys(const Section& s) const;
  void InsertKey(const Section& s, int line) const;
  // A key line just put into the section: into its index, when built.
  void AddKey(const Section& s, int line) const;
  void DropKeys(Section& s) const {
    s.keys.clear();
    s.keyCount = 0;
    s.lastHit = 0;
  }

  Form form_ = Form::Current;
  std::string fileName_;
  std::string native_;  // the locked file's native path, when it was loaded through its lock
  std::string store_;
  size_t liveBytes_ = 0;  // bytes of store_ that lines still use
  std::vector<LineRef> lines_;
  std::vector<Section> sections_;
  // Looked up by a view, so a name needs no copy to be found.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Lower-cased header -> first section of that name (duplicates: first wins).
  // Built at the first look-up in a file of many sections.
  mutable std::unordered_map<std::string, int, NameHash, std::equal_to<>> index_;
  mutable bool indexBuilt_ = false;
  // The last name FindSection was given and its answer: readers ask for
  // the keys of one section after another.  Any change to the index drops it.
  mutable std::string memoName_;
  mutable int memoIndex_ = -1;
  mutable bool memoValid_ = false;
  // The name ReadFrom was given for that answer, before its brackets.
  mutable std::string memoRaw_;
  mutable bool memoRawValid_ = false;
  bool changed_ = false;
  std::string lastError_;
  std::string unreadable_;
  osfile::FileStamp loadedStamp_;
};

namespace ini {
// The line end a text of that form is cut at: for the current engine CR LF
// when the text holds one, else CR, else LF (CR LF for a text of one line);
// for the older one CR, which may be followed by LF.
std::string_view LineSeparator(std::string_view text, clsINI::Form form);

// Hands each line of the text, as a buffer of that form loads it, to
// visit(line): cut at its line ends and trimmed of blanks, in order.  For
// the current engine a final line end adds no line and an empty text is
// one empty line; a line longer than a buffer holds is left out.  A reader
// that needs only some keys of a text goes through its lines so, without a
// buffer.
// Where the byte c first stands in t from `from` on; npos when nowhere.
// Sixteen bytes a step and inline: the lines looked through are mostly a
// few dozen bytes, shorter than a library call's own setting up.
inline size_t FindByte(std::string_view t, char c, size_t from) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  auto marks = [&t, &wanted](size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)));
  };
  for (; i + 16 <= t.size(); i += 16)
    if (const unsigned bits = marks(i)) return i + static_cast<size_t>(__builtin_ctz(bits));
  if (i < t.size() && t.size() >= 16) {
    // The last sixteen bytes, those before i left out.
    const size_t last = t.size() - 16;
    const unsigned bits = marks(last) >> (i - last);
    return bits ? i + static_cast<size_t>(__builtin_ctz(bits)) : std::string_view::npos;
  }
#endif
  for (; i < t.size(); ++i)
    if (t[i] == c) return i;
  return std::string_view::npos;
}

template <class Visit>
void ForEachLine(std::string_view t, clsINI::Form form, Visit&& visit) {
  auto add = [&t, &visit](size_t b, size_t e) {
    const std::string_view line = tools::TrimBlanksView(t.substr(b, e - b));
    if (line.size() > UINT32_MAX) return;  // beyond any line this engine can hold
    visit(line);
  };
  const std::string_view sep = LineSeparator(t, form);
  size_t pos = 0;
  if (form == clsINI::Form::Current) {
    // The next line end: the separator's last byte looked for first.
    auto next = [&t, &sep](size_t from) -> size_t {
      if (sep.size() == 1) return FindByte(t, sep[0], from);
      for (size_t at = from + 1; at < t.size(); ++at) {
        at = FindByte(t, '\n', at);
        if (at == std::string_view::npos) return at;
        if (t[at - 1] == '\r') return at - 1;
      }
      return std::string_view::npos;
    };
    while (pos < t.size()) {
      const size_t e = next(pos);
      if (e == std::string_view::npos) {
        add(pos, t.size());
        break;
      }
      add(pos, e);
      pos = e + sep.size();
    }
    if (t.empty()) add(0, 0);
  } else {
    // The older engine's line input: CR or CR LF end a line; a lone LF
    // does not.
    while (pos < t.size()) {
      const size_t e = FindByte(t, '\r', pos);
      if (e == std::string_view::npos) {
        add(pos, t.size());
        break;
      }
      add(pos, e);
      pos = e + 1;
      if (pos < t.size() && t[pos] == '\n') ++pos;
    }
  }
}

// Splits a file's text into its lines as the current engine loads them
// (untrimmed): CR LF, else CR, else LF; a final line end adds no line, and
// an empty text is one empty line.
std::vector<std::string> SplitLines(const std::string& text);
// The line end SplitLines chose for the text.
std::string LineEndOf(const std::string& text);
}  // namespace ini
