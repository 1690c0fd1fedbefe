#include "suite_data/service_file.h"

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/adds_core.h"
#include "core/base/adds_error.h"
#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/ini/cls_ini.h"
#include "suite_data/field_helpers.h"
#include "suite_data/service_fields.h"
#include "suite_data/service_line.h"
#include "suite_data/service_notes.h"
#include "suite_data/service_number.h"
#include "suite_data/suite_config.h"

namespace ModOstrevo {

// What one listing keeps of the files it found, once for them all: the
// folder's texts, and one after the other each file's suite name and, unless
// it is the same, its native name.  Made whole before any line holds it.
struct FoundServiceFile::Listing {
  // Where a file's names end in `names`; the bytes found.
  struct File {
    uint32_t nameEnd = 0;
    uint32_t nativeEnd = 0;  // with kSameName: the native name is the suite one
    uint64_t size = 0;
    uint64_t sum = 0;
  };
  static constexpr uint32_t kSameName = 0x80000000u;

  std::atomic<uint32_t> holders{0};
  std::string folder;        // suite text, with its final "\"
  std::string nativeFolder;  // "" when the folder did not resolve
  std::string names;
  std::vector<File> files;

  size_t NameStart(uint32_t i) const { return i == 0 ? 0 : files[i - 1].nativeEnd & ~kSameName; }
  std::string_view NameOf(uint32_t i) const {
    const size_t start = NameStart(i);
    return std::string_view(names).substr(start, files[i].nameEnd - start);
  }
  std::string_view NativeNameOf(uint32_t i) const {
    const File& f = files[i];
    if (f.nativeEnd & kSameName) return NameOf(i);
    return std::string_view(names).substr(f.nameEnd, f.nativeEnd - f.nameEnd);
  }
  // A file's names and bytes added after the others.
  void Add(std::string_view name, std::string_view nativeName, uint64_t size, uint64_t sum) {
    if (names.size() + name.size() + nativeName.size() >= kSameName) throw std::bad_alloc();
    names += name;
    File f{static_cast<uint32_t>(names.size()), 0, size, sum};
    if (nativeName == name) {
      f.nativeEnd = f.nameEnd | kSameName;
    } else {
      names += nativeName;
      f.nativeEnd = static_cast<uint32_t>(names.size());
    }
    files.push_back(f);
  }
};

// How this file's own code makes a found file and changes its bytes.
struct FoundFileAccess {
  // A listing of its own for one file.
  static FoundServiceFile One(std::string folder, std::string nativeFolder, std::string_view name,
                              std::string_view nativeName, uint64_t size, uint64_t sum) {
    auto* l = new FoundServiceFile::Listing;
    l->folder = std::move(folder);
    l->nativeFolder = std::move(nativeFolder);
    try {
      l->Add(name, nativeName, size, sum);
    } catch (...) {
      delete l;
      throw;
    }
    return FoundServiceFile(l, 0);
  }
  // The found file, its bytes now `size` and `sum`: what its listing keeps
  // is never changed, the file gets one of its own.
  static void SetBytes(FoundServiceFile& f, uint64_t size, uint64_t sum) {
    const FoundServiceFile::Listing* l = f.listing();
    if (f.Size() == size && f.Sum() == sum && l) return;
    f = l ? One(l->folder, l->nativeFolder, l->NameOf(f.index()), l->NativeNameOf(f.index()), size, sum)
          : One("", "", "", "", size, sum);
  }
};

bool FoundServiceFile::Fits(const Listing* listing, uint32_t index) {
  static_assert(sizeof(uintptr_t) == 8, "a found file's word holds an address and a place");
  return (reinterpret_cast<uintptr_t>(listing) >> kPlaceShift) == 0 && index < kMostPlaces;
}

FoundServiceFile::FoundServiceFile(Listing* listing, uint32_t index) {
  // The heap of a 64-bit Linux process lies below 2^47 (2^48 on ARM): an
  // address above, which only a program asking for one gets, is no heap
  // this program has.
  if (!Fits(listing, index)) throw std::bad_alloc();
  held_ = reinterpret_cast<uintptr_t>(listing) | (uintptr_t{index} << kPlaceShift);
  listing->holders.fetch_add(1, std::memory_order_relaxed);
}

FoundServiceFile::FoundServiceFile(const FoundServiceFile& other) : held_(other.held_) {
  if (Listing* l = listing()) l->holders.fetch_add(1, std::memory_order_relaxed);
}

FoundServiceFile& FoundServiceFile::operator=(const FoundServiceFile& other) {
  FoundServiceFile copy(other);
  return *this = std::move(copy);
}

FoundServiceFile& FoundServiceFile::operator=(FoundServiceFile&& other) noexcept {
  if (this != &other) std::swap(held_, other.held_);
  return *this;
}

FoundServiceFile::~FoundServiceFile() {
  Listing* l = listing();
  if (l && l->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete l;
}

const std::string& FoundServiceFile::Folder() const {
  static const std::string none;
  const Listing* l = listing();
  return l ? l->folder : none;
}

std::string FoundServiceFile::Name() const {
  const Listing* l = listing();
  return l ? std::string(l->NameOf(index())) : std::string();
}

std::string FoundServiceFile::Native() const {
  const Listing* l = listing();
  return l ? ospath::JoinNative(l->nativeFolder, l->NativeNameOf(index())) : std::string();
}

uint64_t FoundServiceFile::Size() const {
  const Listing* l = listing();
  return l ? l->files[index()].size : 0;
}
uint64_t FoundServiceFile::Sum() const {
  const Listing* l = listing();
  return l ? l->files[index()].sum : 0;
}

bool FoundServiceFile::operator==(const FoundServiceFile& other) const {
  if (held_ == other.held_) return true;
  return Size() == other.Size() && Sum() == other.Sum() && Folder() == other.Folder() &&
         Name() == other.Name() && Native() == other.Native();
}

namespace {

constexpr size_t kSmallestServiceFile = 100;

// A service file as a read reaches it: by the suite's path, resolved as
// every suite path is, or (a file a listing found) by the native path its
// listing gave, which is never resolved again; the suite's path then only
// names it.  An empty native path names no file.
struct Place {
  std::string suite;
  std::optional<std::string> native;
};

Place BySuitePath(std::string path) { return {std::move(path), std::nullopt}; }

// The bytes a found file holds, as FoundServiceFile keeps them: their
// count and a sum that tells them from those of the file once changed.
// Eight bytes a step, each mixed in by one multiplication, four sums side
// by side so that their steps do not wait for one another: a file read by
// the search is summed beside its parse at little cost.  Each step turns a
// sum one-to-one for a given word, and so does the mixing of the four, so
// bytes that differ in one word never give the same sum.
struct BytesKey {
  uint64_t size = 0;
  uint64_t sum = 0;
  bool operator==(const BytesKey&) const = default;
};

BytesKey KeyOf(std::string_view bytes) {
  // Each sum takes every fourth word; the words after the last four whole
  // ones, and the tail, go to the first.  Four variables, not an array:
  // the sums stay in registers (an array of them ran three times slower).
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  auto step = [](uint64_t h, uint64_t w) {
    h = (h ^ w) * kMul;
    return h ^ (h >> 29);
  };
  auto word = [](const char* at) {
    uint64_t w;
    std::memcpy(&w, at, 8);
    return w;
  };
  uint64_t a = 0x243F6A8885A308D3ull ^ bytes.size(), b = 0x13198A2E03707344ull, c = 0xA4093822299F31D0ull,
           d = 0x082EFA98EC4E6C89ull;
  const char* p = bytes.data();
  size_t i = 0;
  for (; i + 32 <= bytes.size(); i += 32) {
    a = step(a, word(p + i));
    b = step(b, word(p + i + 8));
    c = step(c, word(p + i + 16));
    d = step(d, word(p + i + 24));
  }
  for (; i + 8 <= bytes.size(); i += 8) a = step(a, word(p + i));
  uint64_t tail = 0;
  if (i < bytes.size()) std::memcpy(&tail, p + i, bytes.size() - i);
  uint64_t h = step(step(step(step(a, tail), b), c), d);
  h ^= h >> 32;
  return {bytes.size(), h};
}

BytesKey KeyOf(const FoundServiceFile& f) { return {f.Size(), f.Sum()}; }

void SetKey(FoundServiceFile& f, const BytesKey& k) { FoundFileAccess::SetBytes(f, k.size, k.sum); }

bool HoldsBackslash(std::string_view s) { return s.find('\\') != std::string_view::npos; }

// A value as the suite's INI access gives it: trimmed, without TABs.
std::string Get(clsINI& ini, const char* section, const char* key, const std::string& def) {
  std::string k = key;
  std::string v = ini.ReadFrom(section, k, def);
  std::erase(v, '\t');
  return v;
}

void Put(clsINI& ini, const char* section, const char* key, std::string_view value) {
  std::string k = key;
  ini.WriteTo(section, k, tools::FlattenBreaks(value, " ", tools::Breaks::Any));
}

// The notes as "Comentario" stores them, each line break as "/&&/".  The
// read trims the value, so notes whose first line begins with a blank go
// after an empty line, which the parser skips: else the blank would be
// lost, and " Demora: 5" read as the delay, at the next read.
std::string StoredNotes(std::string_view notes) {
  std::string v = tools::FlattenBreaks(notes, "/&&/", tools::Breaks::Any);
  if (!v.empty() && v.front() == ' ') v.insert(0, "/&&/");
  return v;
}

// A file's time as the suite's date-time.  A time that no date of the
// suite holds (a file stamped after 9999-12-31, say) is no time, as for a
// file whose time cannot be read: the service is listed without it.
DateTime LocalTimeOf(std::time_t t) {
  std::tm tm{};
  if (!::localtime_r(&t, &tm)) return DateTime();
  // The dates run from the year 100 to 9999; a year below 100 would be
  // read as a two-digit one (1 as 2001).
  const long long year = static_cast<long long>(tm.tm_year) + 1900;
  if (year < 100 || year > 9999) return DateTime();
  return DateTime::TryFromParts(year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec)
      .value_or(DateTime());
}

// The file's time as the suite's date-time; 0 when it cannot be read.
DateTime FileTimeOf(const Place& p) {
  const std::string native = p.native ? *p.native : ospath::Native(p.suite);
  if (native.empty()) return DateTime();
  const posix_io::StatResult st = posix_io::Stat(native);
  return st ? LocalTimeOf(st.st.st_mtime) : DateTime();
}

long long FileSize(const std::string& path) {
  std::string native = ospath::Native(path);
  if (native.empty()) return -1;
  const posix_io::StatResult st = posix_io::Stat(native);
  return st ? static_cast<long long>(st.st.st_size) : -1;
}

bool IsFile(const std::string& path) { return osfile::Exists(path) && !osfile::IsDir(path); }

bool IsFile(const Place& p) {
  if (!p.native) return IsFile(p.suite);
  const posix_io::StatResult st = p.native->empty() ? posix_io::StatResult{} : posix_io::Stat(*p.native);
  return st && !S_ISDIR(st.st.st_mode);
}

osfile::ReadStatus ReadWhole(const Place& p, std::string& text, osfile::FileStamp* stamp = nullptr) {
  return p.native ? osfile::ReadNative(*p.native, text, stamp) : osfile::ReadAll(p.suite, text, stamp);
}

// Times of a service file: "." may separate the parts of a time.
DateTime FileTime(std::string text) {
  if (text.find('.') != std::string::npos) text = AddsCore::Var_Translate(text, ".", ":");
  return text.empty() ? DateTime() : detail::LenientTime(text);
}

std::string PendingOr(bool pending) { return pending ? PendingFolder : InProcessFolder; }

// The reader's choice among "name.*": the first of at least 100 bytes,
// else the last one listed.
std::string PickCandidate(const std::string& folder, const std::string& name) {
  AddsFile lister;
  std::string dir = folder;
  if (lister.File_ContarArchivos(dir, name + ".*") == 0) return folder + name;
  std::string chosen;
  for (const std::string& entry : lister.File_ContarArchivos_Lista) {
    chosen = entry;
    if (FileSize(dir + entry) >= static_cast<long long>(kSmallestServiceFile)) break;
  }
  return dir + chosen;
}

std::string ResolveForReading(const std::string& name, bool pending, std::string& folder) {
  if (folder.empty() && HoldsBackslash(name)) return name;
  std::string dir;
  if (folder.empty()) {
    dir = PendingOr(pending);
  } else {
    folder = WithFinalBackslash(folder);
    dir = folder;
  }
  if (name.find('.') != std::string::npos) return dir + name;
  return PickCandidate(dir, name);
}

void SplitLocalidad(ServiceRecord& r, const std::string& text) {
  if (!detail::SplitZones(text, r.IDOrigen, r.IDDestino, r.Localidad)) {
    r.IDOrigen = "--";
    r.IDDestino = "--";
    r.Localidad = text;
  }
}

std::string ServiceInFolders(const std::string& fileName) {
  std::string inPending = PendingFolder + fileName;
  return IsFile(inPending) ? inPending : InProcessFolder + fileName;
}

std::string NumberFilePath(const std::string& name) {
  std::string fileName = name.find('.') == std::string::npos ? name + ".tti" : name;
  return HoldsBackslash(name) ? fileName : ServiceInFolders(fileName);
}

// A file of more than 30 TABs is one service line, not an INI file.
bool IsOneLineForm(const std::string& text) { return AddsCore::Var_CountChar(text, "\t") > 30; }

bool HoldsServiceSections(const clsINI& ini) {
  for (const char* section : ServiceFileSections())
    if (ini.FindSection(section) > 0) return true;
  return false;
}

// An existing file without any section of a service file is some other
// file (random bytes, a one-line copy): writing keys into it would ruin it.
bool OtherThanService(const Place& p, const clsINI& ini) { return IsFile(p) && !HoldsServiceSections(ini); }

// The keys WriteServiceFile writes, from the record, into the buffer;
// the record's Historico ("/&&/" for its line breaks) and Observaciones
// (the notes formatted from ServiceNotes) as written.
void PutRecord(clsINI& ini, ServiceRecord& r) {
  r.Historico = tools::FlattenBreaks(r.Historico, "/&&/", tools::Breaks::Any);
  r.Observaciones = StoredNotes(FormatNotes(r.ServiceNotes));
  static const std::vector<const ServiceField*> written = FieldsInOrder(&ServiceField::filePos);
  for (const ServiceField* f : written) {
    if (f->id == ServiceFieldId::Localidad)
      Put(ini, f->section, f->key, r.IDOrigen + "|" + r.IDDestino + "|" + r.Localidad);
    else
      Put(ini, f->section, f->key, r.*f->text);
  }
}

// The notes alone as the service's comment.
void PutComment(clsINI& ini, const std::string& notes) {
  const ServiceField& comment = Field(ServiceFieldId::Observaciones);
  Put(ini, comment.section, comment.key, StoredNotes(notes));
}

// Whether a number taken for the file just read would be stored: the
// number procedure resolves the path to that very file (a file a listing
// found is stored by its native path, in a folder that may be named),
// accepts it, and the file and its folder may be written.  A number taken
// and not stored would be lost, and taken again at every read.
bool NumberWouldBeStored(const Place& p, const std::string& folder) {
  if (p.native) return ServiceNameAllowed(folder, false) && osfile::ReplaceableNative(*p.native);
  return ServiceNameAllowed(p.suite, false) && NumberFilePath(p.suite) == p.suite &&
         osfile::Replaceable(p.suite);
}

}  // namespace

namespace {

// Where the first backslash or slash of the text stands; npos when none
// does.  Every name a scan reads is looked at: a plain loop, with no look-up
// in a set for each byte.
size_t FirstSeparator(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\\' || s[i] == '/') return i;
  return std::string_view::npos;
}

// No component of the text is "..".
bool StaysBelow(std::string_view rest) {
  while (true) {
    size_t sep = FirstSeparator(rest);
    if (rest.substr(0, sep) == "..") return false;
    if (sep == std::string_view::npos) return true;
    rest = rest.substr(sep + 1);
  }
}

}  // namespace

bool ServiceNameAllowed(std::string_view name, bool withFolder) {
  bool anySeparator = FirstSeparator(name) != std::string_view::npos;
  if (withFolder || !anySeparator) return StaysBelow(name);
  if (!HoldsBackslash(name)) return false;  // "/" alone is no suite path
  // A full path: inside one of the data folders, as loaded (which may hold
  // ".." themselves), and never climbing out of it.
  bool anyFolder = false;
  for (const std::string* f : {&PendingFolder, &InProcessFolder, &HistoryFolder}) {
    if (f->empty()) continue;
    anyFolder = true;
    if (name.size() > f->size() && win1252::EqualsNoCase(name.substr(0, f->size()), *f))
      return StaysBelow(name.substr(f->size()));
  }
  return !anyFolder && StaysBelow(name);
}

namespace {

// A key of a service file and the field it gives.
struct FileKey {
  std::string_view key;
  const ServiceField* field;
};

// A section of a service file as the reader looks for it: its header as a
// new file spells it (which files mostly keep: the usual line then matches
// at once), brackets included, and its keys; `bySize[n]` the keys of n
// bytes, by their place in `keys` (a key of a size none has is none of them).
struct FileSection {
  std::string header;
  std::vector<FileKey> keys;
  std::vector<std::vector<uint8_t>> bySize;
};

constexpr size_t kFileSectionCount = 5;

const std::vector<FileSection>& FileSections() {
  static const std::vector<FileSection> sections = [] {
    std::vector<FileSection> out;
    for (const char* section : ServiceFileSections()) {
      FileSection s{"[" + std::string(section) + "]", {}, {}};
      for (const ServiceField& f : ServiceFields())
        if (f.section && std::string_view(f.section) == section) s.keys.push_back({f.key, &f});
      for (size_t i = 0; i < s.keys.size(); ++i) {
        const size_t size = s.keys[i].key.size();
        if (s.bySize.size() <= size) s.bySize.resize(size + 1);
        s.bySize[size].push_back(static_cast<uint8_t>(i));
      }
      out.push_back(std::move(s));
    }
    return out;
  }();
  return sections;
}

// A key the record takes as the file holds it; the others are read as
// texts and made into the record's values below.
bool TakenAsRead(const ServiceField& f) {
  return f.text && f.id != ServiceFieldId::Localidad && f.id != ServiceFieldId::Numero &&
         f.id != ServiceFieldId::Observaciones;
}

// Every key of a service file's text as the record takes it; whether the
// text holds any section of a service file.  The text is read as the
// suite's INI access reads the loaded file: its lines cut and trimmed as
// clsINI loads them, a section being the first one of its name without
// regard to case, a key the first line of it in that section, a value
// without its TABs, and the field's default where the section or the key
// is missing.  The lines are visited once, without a buffer.
bool RecordFromText(std::string_view text, ServiceRecord& r) {
  // Kept from file to file (each text read is assigned below, found or
  // not): their room is there for the next file.
  thread_local std::array<std::string, kServiceFieldCount> read;
  auto target = [&r](const ServiceField& f) -> std::string& {
    return TakenAsRead(f) ? r.*f.text : read[static_cast<size_t>(f.id)];
  };
  const std::vector<FileSection>& sections = FileSections();
  bool seen[kFileSectionCount] = {};
  uint64_t found[kFileSectionCount] = {};  // the keys already taken, a bit each
  int current = -1;                        // the section the lines are in; -1: none read
  bool anySection = false;
  // A file seldom holds a TAB: its values are looked through for one only
  // when it does.
  const bool anyTab = ini::FindByte(text, '\t', 0) != std::string_view::npos;
  ini::ForEachLine(text, clsINI::Form::Current, [&](std::string_view line) {
    if (clsINI::IsSectionLine(line)) {
      current = -1;
      for (size_t i = 0; i < sections.size() && i < kFileSectionCount; ++i) {
        if (clsINI::SameName(line, sections[i].header)) {
          // A later section of the same name is never looked at.
          if (!seen[i]) current = static_cast<int>(i);
          seen[i] = anySection = true;
          break;
        }
      }
      return;
    }
    if (current < 0) return;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view key = tools::TrimBlanksView(line.substr(0, eq));
    const FileSection& section = sections[static_cast<size_t>(current)];
    if (key.size() >= section.bySize.size()) return;
    for (const uint8_t i : section.bySize[key.size()]) {
      const std::string_view wanted = section.keys[i].key;
      if (i >= 64 || (key != wanted && !win1252::EqualsNoCase(key, wanted))) continue;
      const uint64_t bit = uint64_t{1} << i;
      if (found[current] & bit) return;  // a later line of a key taken
      found[current] |= bit;
      std::string& value = target(*section.keys[i].field);
      // Cleared and appended: within its room, a copy and no more.
      value.clear();
      value.append(tools::TrimBlanksView(line.substr(eq + 1)));
      if (anyTab) std::erase(value, '\t');
      return;
    }
  });
  // A key not found takes its default.
  for (size_t i = 0; i < sections.size(); ++i) {
    for (size_t k = 0; k < sections[i].keys.size(); ++k) {
      const bool taken = i < kFileSectionCount && k < 64 && (found[i] & (uint64_t{1} << k));
      if (!taken) target(*sections[i].keys[k].field) = sections[i].keys[k].field->readDefault;
    }
  }
  auto raw = [](ServiceFieldId id) -> std::string& { return read[static_cast<size_t>(id)]; };

  SplitLocalidad(r, raw(ServiceFieldId::Localidad));
  r.HoraInicio = FileTime(raw(ServiceFieldId::HoraInicio));
  r.Numero = NormalizeServiceNumber(raw(ServiceFieldId::Numero), r.HoraInicio);

  for (ServiceFieldId t : {ServiceFieldId::HoraPasadoMovil, ServiceFieldId::HoraLlegada,
                           ServiceFieldId::HoraActivacionInicial, ServiceFieldId::HoraFinal})
    r.*Field(t).time = FileTime(raw(t));

  // The notes read "/&&/" as a line break themselves.
  ParseNotesInto(raw(ServiceFieldId::Observaciones), r.ServiceNotes);
  FormatNotesInto(r.ServiceNotes, r.Observaciones);
  r.Chofer = r.ServiceNotes.Chofer;
  return anySection;
}

// A service whose number is missing, malformed or the placeholder, and
// whose plate and company are filled, takes its number when read.
bool NeedsNumber(const ServiceRecord& r) {
  return r.Numero.ends_with("998") && !r.Patente.empty() && !r.Empresa.empty();
}

// What a change makes of a service file's bytes: the bytes to save (none:
// the file holds them already), or why nothing is saved.
struct Change {
  FoundFileStatus status = FoundFileStatus::Ok;
  std::optional<std::string> bytes;
};
// A change of the bytes a read of the file gave (`text`, as `read` left
// it, and its time).
using ChangeOf = std::function<Change(osfile::ReadStatus read, std::string& text, const osfile::FileStamp&)>;

// Every save of a service file by the suite: the file read, changed and
// replaced through a temporary file, all under the counters' lock, which
// every save and numbering of a service file by the suite holds for its
// read and its rename (`held`: the caller holds it), so that no other one
// saves over the bytes this one read before it has renamed its own, nor
// this one over another's: on every PC of the suite folder, and with no
// entry made in the file's own folder, which the dispatch programs keep
// and the search lists.  The lock is not waited for while another program
// holds it stuck (NotSaved, errno EWOULDBLOCK); a base folder where no
// lock can be had (none can be made there) leaves the save as it was,
// unlocked.  A program that takes no lock may still save between the read
// and the rename.  `stored` receives the key of the bytes the file holds
// after Ok.
FoundFileStatus SaveService(const Place& p, const ChangeOf& change, BytesKey* stored = nullptr,
                            const ServiceCounter* held = nullptr) {
  const std::string native = p.native ? *p.native : ospath::Native(p.suite);
  if (native.empty()) return FoundFileStatus::Gone;
  std::optional<ServiceCounter> lock;
  if (!held) {
    bool busy = false;
    std::string base = BaseFolder;
    try {
      lock.emplace(base, &busy);
    } catch (const AddsError&) {
      if (busy) {
        errno = EWOULDBLOCK;
        return FoundFileStatus::NotSaved;
      }
    }
  }
  std::string text;
  osfile::FileStamp stamp;
  const osfile::ReadStatus read = osfile::ReadNative(native, text, &stamp);
  const BytesKey readKey = KeyOf(text);
  Change c = change(read, text, stamp);
  if (c.status != FoundFileStatus::Ok) return c.status;
  if (!c.bytes) {
    if (stored) *stored = readKey;
    return FoundFileStatus::Ok;
  }
  if (!osfile::WriteAtomicNative(native, *c.bytes)) return FoundFileStatus::NotSaved;
  if (stored) *stored = KeyOf(*c.bytes);
  return FoundFileStatus::Ok;
}

// The bytes of a service file as read with the number alone changed (in
// a one-line file the whole line is written anew).
Change WithNumber(const Place& p, osfile::ReadStatus read, std::string& text, const osfile::FileStamp& stamp,
                  const std::string& newNumber) {
  if (read == osfile::ReadStatus::Unreadable) return {FoundFileStatus::Unreadable, std::nullopt};
  if (IsOneLineForm(text)) {
    ServiceRecord r = LineToService(text, /*barsFromAmpersands=*/false);
    r.Numero = newNumber;
    return {FoundFileStatus::Ok, ServiceToLine(r)};
  }
  clsINI ini;
  ini.ReadIniText(p.suite, std::move(text), stamp);
  if (read == osfile::ReadStatus::Ok && !HoldsServiceSections(ini))
    return {FoundFileStatus::NotServiceFile, std::nullopt};
  const ServiceField& number = Field(ServiceFieldId::Numero);
  Put(ini, number.section, number.key, newNumber);
  if (!ini.Changed()) return {};  // the number it holds: nothing to save
  return {FoundFileStatus::Ok, ini.Text()};
}

// Stores the number alone into the place's file; false when nothing was
// saved.
bool StoreNumber(const Place& p, const std::string& newNumber) {
  if (p.native && p.native->empty()) return false;
  return SaveService(p, [&](osfile::ReadStatus read, std::string& text, const osfile::FileStamp& stamp) {
           return WithNumber(p, read, text, stamp, newNumber);
         }) == FoundFileStatus::Ok;
}

// What a read of a found file knows of its bytes: the ones it must find
// (none: any), and what it found.
struct BytesSeen {
  const BytesKey* expected = nullptr;
  osfile::ReadStatus status = osfile::ReadStatus::Missing;
  bool changed = false;  // the file holds other bytes than the expected ones: not read further
  BytesKey key;          // the bytes the file holds after the read (a number stored included)
};

// ReadServiceFile of the place (empty: the name was refused), read in
// `folder`: the record, and what the scan learns of it.
ServiceRecord ReadPlace(const Place& place, const std::string& folder, ServiceScan& scan,
                        BytesSeen* seen = nullptr) {
  ServiceRecord r;
  const std::string& path = place.suite;
  const bool listed = place.native.has_value();
  // The file loaded whole, as the INI access loads it: a file that cannot
  // be read reads as an empty one.
  std::string text;
  osfile::FileStamp stamp;
  const osfile::ReadStatus status =
      path.empty() ? osfile::ReadStatus::Missing : ReadWhole(place, text, &stamp);
  if (status == osfile::ReadStatus::Unreadable) text.clear();
  if (seen) {
    seen->status = status;
    seen->key = KeyOf(text);
    if (status == osfile::ReadStatus::Ok && seen->expected && !(seen->key == *seen->expected)) {
      // Another file, or this one changed: nothing of it is taken, and no
      // number given to it.
      seen->changed = true;
      scan.isServiceFile = scan.unnumbered = false;
      scan.unreadable = false;
      scan.numberError.clear();
      r.FileName = path;
      return r;
    }
  }
  const bool sections = RecordFromText(text, r);
  // A file that a listing found and that is not there to read (gone since,
  // or its folder did not resolve) is one that could not be read.
  scan.unreadable = !path.empty() && (status == osfile::ReadStatus::Unreadable ||
                                      (listed && status == osfile::ReadStatus::Missing));
  scan.isServiceFile = !path.empty() && !scan.unreadable && IsFile(place) && sections;
  scan.unnumbered = false;
  scan.numberError.clear();

  bool rewritten = false;
  const bool toNumber = NeedsNumber(r) && NumberWouldBeStored(place, folder);
  if (toNumber && scan.counterBusy) {
    // The scan waited for the counter in vain once: not again.
    scan.unnumbered = true;
  } else if (toNumber) {
    bool busy = false;
    try {
      // The file is read again, numbered and stored under the counter's
      // lock: bytes other than the ones just read are the record's now
      // (another program numbered the file meanwhile, say: that number is
      // taken instead of burning one of this read's, which the file would
      // not hold), so the key the caller gets is always that of the bytes
      // the record holds.
      ServiceCounter counter(BaseFolder, &busy);
      rewritten = true;
      const BytesKey first = KeyOf(text);
      BytesKey stored;
      std::string taken;
      const FoundFileStatus saved = SaveService(
          place,
          [&](osfile::ReadStatus read, std::string& now, const osfile::FileStamp& nowStamp) -> Change {
            if (read != osfile::ReadStatus::Ok) return {FoundFileStatus::Unreadable, std::nullopt};
            if (!(KeyOf(now) == first)) {
              // A found file that holds other bytes than the found ones is
              // not taken at all.
              if (seen && seen->expected) return {FoundFileStatus::Changed, std::nullopt};
              scan.isServiceFile = RecordFromText(now, r) && IsFile(place);
            }
            if (!scan.isServiceFile || !NeedsNumber(r)) return {};
            taken = counter.Next();
            return WithNumber(place, read, now, nowStamp, taken);
          },
          &stored, &counter);
      if (saved == FoundFileStatus::Ok) {
        if (!taken.empty()) r.Numero = std::move(taken);
        if (seen) seen->key = stored;
      } else if (saved == FoundFileStatus::Changed && seen) {
        seen->changed = true;
      }
    } catch (const AddsError& e) {
      // No number to be had now: the placeholder stays, and the next read
      // tries again (unless the counter was busy all through the wait).
      scan.counterBusy = busy;
      scan.unnumbered = NeedsNumber(r);
      if (!busy) scan.numberError = e.what();
    }
  }

  r.FileName = path;
  // The time of the file as it was read, unless the number was just
  // written into it.
  if (path.empty())
    r.FileTime = DateTime();
  else if (!rewritten && stamp.known)
    r.FileTime = LocalTimeOf(stamp.modified);
  else
    r.FileTime = FileTimeOf(place);
  pump::ProcessEvents();
  return r;
}

}  // namespace

ServiceRecord ReadServiceFile(const std::string& name, bool pending, std::string& folder, ServiceScan& scan) {
  const bool allowed = ServiceNameAllowed(name, !folder.empty());
  const Place place = BySuitePath(allowed ? ResolveForReading(name, pending, folder) : std::string());
  return ReadPlace(place, folder, scan);
}

FoundFolderFiles::FoundFolderFiles(const std::string& folder, const std::string& nativeFolder) {
  auto listing = std::make_unique<FoundServiceFile::Listing>();
  listing->folder = WithFinalBackslash(folder);
  listing->nativeFolder = nativeFolder;
  listing_ = listing.release();
}

FoundFolderFiles::~FoundFolderFiles() { delete listing_; }  // none of its files was taken

void FoundFolderFiles::Add(const ospath::Entry& entry, std::string_view bytes) {
  const BytesKey k = KeyOf(bytes);
  listing_->Add(entry.name, entry.native, k.size, k.sum);
}

std::vector<FoundServiceFile> FoundFolderFiles::Take() {
  std::vector<FoundServiceFile> out;
  if (listing_->files.empty()) return out;
  // The lines of a long search keep them: no room to spare.
  listing_->names.shrink_to_fit();
  listing_->files.shrink_to_fit();
  out.reserve(listing_->files.size());
  FoundServiceFile first(listing_, 0);  // holds the listing while the rest are made
  FoundServiceFile::Listing* l = std::exchange(listing_, nullptr);
  out.push_back(first);
  for (uint32_t i = 1; i < l->files.size(); ++i)
    out.push_back(FoundServiceFile::Fits(l, i)
                      ? FoundServiceFile(l, i)
                      : FoundFileAccess::One(l->folder, l->nativeFolder, l->NameOf(i), l->NativeNameOf(i),
                                             l->files[i].size, l->files[i].sum));
  return out;
}

FoundServiceFile FoundFileOf(const std::string& folder, const std::string& nativeFolder,
                             const ospath::Entry& entry, std::string_view bytes) {
  const BytesKey k = KeyOf(bytes);
  return FoundFileAccess::One(WithFinalBackslash(folder), nativeFolder, entry.name, entry.native, k.size,
                              k.sum);
}

ServiceRecord ReadListedServiceFile(const std::string& folder, const std::string& nativeFolder,
                                    const ospath::Entry& entry, ServiceScan& scan, FoundServiceFile* found) {
  const std::string shown = WithFinalBackslash(folder);
  const Place place{shown + entry.name, ospath::JoinNative(nativeFolder, entry.native)};
  BytesSeen seen;
  ServiceRecord r = ReadPlace(place, shown, scan, &seen);
  if (found)
    *found = FoundFileAccess::One(shown, nativeFolder, entry.name, entry.native, seen.key.size, seen.key.sum);
  return r;
}

namespace {

Place PlaceOf(const FoundServiceFile& f) { return Place{f.Folder() + f.Name(), f.Native()}; }

// The found file's keys changed by `edit` and saved whole, through a
// temporary file at its native path; the found file then holds the bytes
// saved.  Nothing is saved unless the file holds the found bytes.
FoundFileStatus StoreInFound(FoundServiceFile& f, const std::function<void(clsINI&)>& edit) {
  const Place place = PlaceOf(f);
  if (place.native->empty()) return FoundFileStatus::Gone;
  BytesKey stored;
  const FoundFileStatus status = SaveService(
      place,
      [&](osfile::ReadStatus read, std::string& text, const osfile::FileStamp& stamp) -> Change {
        if (read == osfile::ReadStatus::Missing) return {FoundFileStatus::Gone, std::nullopt};
        if (read == osfile::ReadStatus::Unreadable) return {FoundFileStatus::Unreadable, std::nullopt};
        if (!(KeyOf(text) == KeyOf(f))) return {FoundFileStatus::Changed, std::nullopt};
        clsINI ini;
        ini.ReadIniText(place.suite, std::move(text), stamp);
        if (!HoldsServiceSections(ini)) return {FoundFileStatus::NotServiceFile, std::nullopt};
        edit(ini);
        if (!ini.Changed()) return {};  // it holds them already
        return {FoundFileStatus::Ok, ini.Text()};
      },
      &stored);
  if (status == FoundFileStatus::Ok) SetKey(f, stored);
  return status;
}

// The keys of the file at the suite path changed by `edit` and saved
// whole; false when nothing was saved: the file could not be read, the
// save failed, or it exists and holds none of the sections of a service
// file (it is some other file).  A missing file is made.
bool StoreAtPath(const std::string& path, const std::function<void(clsINI&)>& edit) {
  const Place place = BySuitePath(path);
  return SaveService(
             place,
             [&](osfile::ReadStatus read, std::string& text, const osfile::FileStamp& stamp) -> Change {
               // Never saved over a file that could not be read.
               if (read == osfile::ReadStatus::Unreadable) return {FoundFileStatus::Unreadable, std::nullopt};
               clsINI ini;
               ini.ReadIniText(path, std::move(text), stamp);
               if (read == osfile::ReadStatus::Ok && OtherThanService(place, ini))
                 return {FoundFileStatus::NotServiceFile, std::nullopt};
               edit(ini);
               if (!ini.Changed()) return {};
               return {FoundFileStatus::Ok, ini.Text()};
             }) == FoundFileStatus::Ok;
}

}  // namespace

ServiceRecord ReadFoundServiceFile(FoundServiceFile& file, FoundFileStatus& status) {
  ServiceScan scan;
  const BytesKey expected = KeyOf(file);
  BytesSeen seen;
  seen.expected = &expected;
  const Place place = PlaceOf(file);
  ServiceRecord r = ReadPlace(place, file.Folder(), scan, &seen);
  if (place.native->empty() || seen.status == osfile::ReadStatus::Missing)
    status = FoundFileStatus::Gone;
  else if (seen.status == osfile::ReadStatus::Unreadable)
    status = FoundFileStatus::Unreadable;
  else if (seen.changed)
    status = FoundFileStatus::Changed;
  else if (!scan.isServiceFile)
    status = FoundFileStatus::NotServiceFile;
  else
    status = FoundFileStatus::Ok;
  if (status != FoundFileStatus::Ok) return ServiceRecord{};
  SetKey(file, seen.key);
  return r;
}

ServiceRecord ReadServiceFile(const std::string& name, bool pending, std::string& folder,
                              bool* isServiceFile) {
  ServiceScan scan;
  ServiceRecord r = ReadServiceFile(name, pending, folder, scan);
  if (isServiceFile) *isServiceFile = scan.isServiceFile;
  return r;
}

namespace {

// The fields of the record that no key of a file gives as a new record
// has them, their texts keeping their room; RecordFromText gives every
// other one, from the file or by its default.
void ClearKeepingRoom(ServiceRecord& r) {
  for (const ServiceField& f : ServiceFields()) {
    if (f.section) continue;
    if (f.text)
      (r.*f.text).clear();
    else if (f.time)
      r.*f.time = DateTime();
  }
}

// ServiceFromText, the file's time taken from its stamp unless none is
// given.
bool FromText(const std::string& name, const std::string& folder, std::string_view text,
              const osfile::FileStamp* stamp, ServiceRecord& record, bool* isServiceFile) {
  // Only what ReadServiceFile would read as the file folder + name, and
  // never a service that is to take its number (that writes).
  if (folder.empty() || name.find('.') == std::string::npos || !ServiceNameAllowed(name, true)) return false;
  // Read into the record in place: a scan passing one record for file
  // after file allocates its texts once, not again for every file.
  ServiceRecord& r = record;
  ClearKeepingRoom(r);
  // The file was there and read whole: whether it is a service file is
  // what its sections say.
  const bool sections = RecordFromText(text, r);
  if (NeedsNumber(r)) return false;
  r.FileName = WithFinalBackslash(folder) + name;
  if (stamp) r.FileTime = stamp->known ? LocalTimeOf(stamp->modified) : FileTimeOf(BySuitePath(r.FileName));
  if (isServiceFile) *isServiceFile = sections;
  return true;
}

}  // namespace

bool ServiceFromText(const std::string& name, const std::string& folder, std::string_view text,
                     const osfile::FileStamp& stamp, ServiceRecord& record, bool* isServiceFile) {
  return FromText(name, folder, text, &stamp, record, isServiceFile);
}

bool ServiceFromText(const std::string& name, const std::string& folder, std::string_view text,
                     ServiceRecord& record, bool* isServiceFile) {
  return FromText(name, folder, text, nullptr, record, isServiceFile);
}

ServiceRecord ReadServiceFile(const std::string& name, bool pending) {
  std::string folder;
  return ReadServiceFile(name, pending, folder);
}

bool WriteServiceFile(const std::string& name, bool pending, std::string& folder, ServiceRecord& r) {
  if (!ServiceNameAllowed(name, !folder.empty())) return false;
  std::string path;
  if (folder.empty()) {
    path = HoldsBackslash(name) ? name : PendingOr(pending) + name;
    if (name.find('.') == std::string::npos) path += ".tti";
  } else {
    folder = WithFinalBackslash(folder);
    path = folder + name;
  }

  return StoreAtPath(path, [&r](clsINI& ini) { PutRecord(ini, r); });
}

FoundFileStatus WriteFoundServiceFile(FoundServiceFile& file, ServiceRecord& record) {
  return StoreInFound(file, [&record](clsINI& ini) { PutRecord(ini, record); });
}

FoundFileStatus FoundServiceComment(FoundServiceFile& file, const std::string& notes) {
  return StoreInFound(file, [&notes](clsINI& ini) { PutComment(ini, notes); });
}

bool WriteServiceFile(const std::string& name, bool pending, ServiceRecord& record) {
  std::string folder;
  return WriteServiceFile(name, pending, folder, record);
}

std::string ServiceComment(const std::string& name, const std::optional<std::string>& newText) {
  if (name.empty() || !ServiceNameAllowed(name, false)) return newText ? "False" : "";
  std::string path = HoldsBackslash(name) ? name : ServiceInFolders(name + ".tti");
  if (!newText) {
    clsINI ini;
    ini.ReadIniFile(path);
    const ServiceField& comment = Field(ServiceFieldId::Observaciones);
    return AddsCore::Var_Translate(Get(ini, comment.section, comment.key, ""), "/&&/", "\r\n");
  }
  return StoreAtPath(path, [&newText](clsINI& ini) { PutComment(ini, *newText); }) ? "True" : "False";
}

std::string ServiceNumberInFile(const std::string& name) {
  if (!ServiceNameAllowed(name, false)) return "";
  std::string path = NumberFilePath(name);
  std::string text;
  if (osfile::ReadAll(path, text) != osfile::ReadStatus::Ok) return "";
  if (IsOneLineForm(text)) return LineToService(text).Numero;
  clsINI ini;
  ini.ReadIniFile(path);
  const ServiceField& number = Field(ServiceFieldId::Numero);
  return Get(ini, number.section, number.key, "");
}

bool ServiceNumberInFile(const std::string& name, const std::string& newNumber) {
  if (!ServiceNameAllowed(name, false)) return false;
  return StoreNumber(BySuitePath(NumberFilePath(name)), newNumber);
}

}  // namespace ModOstrevo
