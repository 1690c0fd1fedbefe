#include "core/files/os_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "core/base/posix_io.h"
#include "core/base/win1252.h"

namespace ospath {
namespace {

// A share of the map: "\\server\share" and any folders below it, and
// the folder it stands for here.
struct Share {
  std::vector<std::string> name;  // server, share, folders: suite texts as the map spells them
  std::string dir;                // native folder, without a final "/"
};

struct Maps {
  std::map<char, std::string> drives;  // upper-case letter -> folder
  std::vector<Share> shares;           // one entry a name, the first one given
};

std::mutex g_mapsMutex;
Maps* g_maps = nullptr;
std::string g_mountTable = "/proc/mounts";

std::string TrimSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// /proc/mounts escapes blanks as \040 and so on.
std::string UnescapeMount(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      bool ok = true;
      int v = 0;
      for (size_t k = 1; k <= 3; ++k) {
        char c = s[i + k];
        if (c < '0' || c > '7') ok = false;
        v = v * 8 + (c - '0');
      }
      if (ok) {
        r.push_back(static_cast<char>(v));
        i += 3;
        continue;
      }
    }
    r.push_back(s[i]);
  }
  return r;
}

// The components of a share's name ("server/share/sub", "\\" or "/"
// between them), empty ones left out.
std::vector<std::string> ShareName(std::string_view text) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : text) {
    if (c != '\\' && c != '/') {
      cur.push_back(c);
    } else if (!cur.empty()) {
      parts.push_back(std::move(cur));
      cur.clear();
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

// Whether the share's name is the first of the components, compared
// without regard to case as Windows compares names.
bool NamesFirst(const std::vector<std::string>& name, const std::vector<std::string>& parts) {
  return name.size() <= parts.size() &&
         std::equal(name.begin(), name.end(), parts.begin(),
                    [](const std::string& x, const std::string& y) { return win1252::EqualsNoCase(x, y); });
}

// A name given twice keeps its first folder, so that the name and the
// folder map to each other the same way in both directions.
void AddShare(Maps& m, std::string_view name, std::string dir) {
  Share share{ShareName(name), TrimSlash(std::move(dir))};
  if (share.name.size() < 2 || share.dir.empty()) return;
  for (const Share& known : m.shares)
    if (known.name.size() == share.name.size() && NamesFirst(known.name, share.name)) return;
  m.shares.push_back(std::move(share));
}

Maps Load(const std::string& mountTable) {
  Maps m;
  if (const char* d = std::getenv("OSTREVO_DRIVES")) {
    std::stringstream ss(d);
    std::string item;
    while (std::getline(ss, item, ';')) {
      auto eq = item.find('=');
      if (eq == 1 && item.size() > 2) {
        char letter = static_cast<char>(win1252::ToUpper(static_cast<unsigned char>(item[0])));
        m.drives[letter] = TrimSlash(item.substr(2));
      }
    }
  }
  // The machine's CIFS mounts first: a share mounted here is reached where
  // it is mounted.  A mount may be of a folder below the share
  // ("//server/share/sub").
  std::ifstream mounts(mountTable);
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream ls(line);
    std::string src, dir, type;
    ls >> src >> dir >> type;
    if ((type == "cifs" || type == "smb3") && src.rfind("//", 0) == 0)
      AddShare(m, win1252::FromUtf8(UnescapeMount(src.substr(2))), UnescapeMount(dir));
  }
  if (const char* s = std::getenv("OSTREVO_SHARES")) {
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ';')) {
      auto eq = item.find('=');
      if (eq != std::string::npos && eq > 0)
        AddShare(m, win1252::FromUtf8(item.substr(0, eq)), item.substr(eq + 1));
    }
  }
  return m;
}

const Maps& GetMaps() {
  std::lock_guard<std::mutex> lock(g_mapsMutex);
  if (!g_maps) g_maps = new Maps(Load(g_mountTable));
  return *g_maps;
}

// The share whose name begins the components, the one naming the most of
// them (the first given among equals); nullptr when none does.
const Share* ShareOf(const Maps& m, const std::vector<std::string>& parts) {
  const Share* best = nullptr;
  for (const Share& share : m.shares) {
    if ((!best || share.name.size() > best->name.size()) && NamesFirst(share.name, parts)) best = &share;
  }
  return best;
}

bool Exists(const std::string& native) { return posix_io::Lstat(native).ok; }

// The components appended to a native base as they are written.
std::string Compose(std::string base, const std::vector<std::string>& parts) {
  for (const auto& part : parts) {
    if (part.empty() || part == ".") continue;
    if (!base.empty() && base.back() != '/') base += '/';
    base += win1252::ToUtf8(part);
  }
  return base;
}

// One name on disk as suite text: UTF-8 where it is that, else the bytes
// of the suite's own code page (a Windows share, a FAT diskette), one
// character a byte, a byte the code page leaves unassigned read as "?".
std::string NameText(std::string_view name) {
  if (win1252::IsUtf8(name)) return win1252::FromUtf8(name);
  std::string text(name);
  for (char& c : text)
    if (win1252::Unassigned(static_cast<unsigned char>(c))) c = '?';
  return text;
}

// Whether the native name `a` comes before `b` in a folder's listing
// (ListFolder's order: by name without regard to case, then as written),
// so that where two entries share a spelling every caller, on every
// machine, takes the same one first, whatever order the folder gives.
bool ListsBefore(std::string_view a, std::string_view b) {
  const std::string ta = NameText(a), tb = NameText(b);
  const int c = win1252::CompareNoCase(ta, tb);
  return c != 0 ? c < 0 : ta < tb;
}

}  // namespace

namespace detail {

void SharedSpelling::Offer(std::string_view nativeName) {
  std::string& first = win1252::IsUtf8(nativeName) ? utf8 : ansi;
  if (first.empty() || ListsBefore(nativeName, first)) first = nativeName;
}

std::string SharedSpelling::Holder(const std::string& exactBytes) const {
  return !utf8.empty() ? utf8 : !exactBytes.empty() ? exactBytes : ansi;
}

}  // namespace detail

namespace {

// Appends the components to a native base, matching each one that does not
// exist as written against the folder's entries without regard to case.
// Only an entry whose name the component spells is matched: an entry that
// Windows-1252 cannot spell is no match for its "?" spelling.  A name of
// Windows-1252 bytes is spelled, but a UTF-8 name of the same spelling
// beside it comes first, so that one text names one entry; among such
// names the one of the very bytes written comes first.  A component that
// is a lost spelling, and neither exists as written nor spells another
// entry, names no path at all (`lost`): the caller passed a text that lost
// the entry's name, and reaching anything else (a sibling, a new file of
// that spelling) would be the wrong file.  A path that exists as written
// needs no look at its components: that one lstat is all most calls cost.
std::string Resolve(std::string base, const std::vector<std::string>& parts, bool& lost) {
  std::string asWritten = Compose(base, parts);
  if (asWritten.empty() || asWritten == base || Exists(asWritten)) return asWritten;
  bool matching = true;
  for (const auto& part : parts) {
    if (part.empty() || part == ".") continue;
    std::string native = win1252::ToUtf8(part);
    std::string sep = (base.empty() || base.back() == '/') ? "" : "/";
    std::string candidate = base + sep + native;
    if (matching && part != ".." && !Exists(candidate)) {
      // The entry that holds the part's spelling, as FolderNames finds it.
      detail::SharedSpelling entries;
      bool exactBytes = false, spelling = false;
      std::string dir = base.empty() ? "." : base;
      if (posix_io::DirHandle d(dir.c_str()); d) {
        while (dirent* e = d.Next()) {
          const std::string_view name = e->d_name;
          if (name == "." || name == "..") continue;
          if (!win1252::EqualsNoCase(NameText(name), part)) continue;
          if (!Spelled(name)) {
            spelling = true;
          } else {
            entries.Offer(name);
            exactBytes = exactBytes || name == part;
          }
        }
      }
      const std::string found = entries.Holder(exactBytes ? part : std::string());
      if (found.empty() && spelling) {
        lost = true;
        return std::string();
      }
      if (found.empty()) {
        matching = false;  // nothing below a missing folder exists
      } else {
        candidate = base + sep + found;
      }
    }
    base = candidate;
  }
  return base;
}

// The native absolute paths whose suite form lost something, by that form
// (without a final "\"), the first one given for each.
std::mutex g_spelledMutex;
std::map<std::string, std::string>* g_spelled = nullptr;

// Whether the path `ab` is `a` followed by more components.
bool Below(std::string_view ab, std::string_view a, char sep) {
  return ab.size() > a.size() && ab.compare(0, a.size(), a) == 0 && ab[a.size()] == sep;
}

// Whether the path `deep` (suite text, "\" between components) lies
// below `top` just as the native `deepNative` lies below `topNative`: as
// many components down, so each component of the text stands for one of
// the folder.
bool SameDepthBelow(std::string_view deep, std::string_view top, std::string_view deepNative,
                    std::string_view topNative) {
  if (!Below(deepNative, topNative, '/')) return false;
  const std::string_view rest = deep.substr(top.size()), restNative = deepNative.substr(topNative.size());
  return std::count(rest.begin(), rest.end(), '\\') == std::count(restNative.begin(), restNative.end(), '/');
}

// A text remembered for a folder leads there, and every path below it
// below that folder.  A new text below a remembered one (or above it) is
// kept only where its folder lies just as far below that folder (or above
// it): "\S\????\DATOS" of "/s/Иван/Datos" would take the remembered
// "\S\????" of "/s/Петр" away from "/s/Петр/Datos", and "\X\?MEGA\SUB" of
// "/x/?mega\sub" the "sub" of the remembered "/x/Ωmega".  The first text
// given stays: the program's own folder, given at start.
bool NestsWithTheRemembered(const std::map<std::string, std::string>& remembered, const std::string& key,
                            const std::string& native) {
  for (const auto& [known, knownNative] : remembered) {
    if (Below(key, known, '\\') && !SameDepthBelow(key, known, native, knownNative)) return false;
    if (Below(known, key, '\\') && !SameDepthBelow(known, key, knownNative, native)) return false;
  }
  return true;
}

void RememberSpelling(std::string_view nativePath, std::string suite) {
  std::string native = TrimSlash(std::string(nativePath));
  while (suite.size() > 1 && suite.back() == '\\') suite.pop_back();
  if (native.empty() || native[0] != '/' || native.find("/./") != std::string::npos ||
      native.find("/../") != std::string::npos)
    return;
  if (WrittenBack(native)) return;
  std::lock_guard<std::mutex> lock(g_spelledMutex);
  if (!g_spelled) g_spelled = new std::map<std::string, std::string>;
  std::string key = win1252::Upper(suite);
  if (!NestsWithTheRemembered(*g_spelled, key, native)) return;
  g_spelled->try_emplace(std::move(key), std::move(native));
}

// The remembered native folder that the longest leading part of a rooted
// suite path ("\...") spells, and the components after it; false when
// none does.
bool SpelledFolder(std::string_view p, std::string& native, std::string_view& rest) {
  std::lock_guard<std::mutex> lock(g_spelledMutex);
  if (!g_spelled || g_spelled->empty()) return false;
  std::string text = win1252::Upper(std::string(p));
  std::replace(text.begin(), text.end(), '/', '\\');
  size_t end = text.size();
  while (end > 1) {
    const auto it = g_spelled->find(text.substr(0, end));
    if (it != g_spelled->end()) {
      native = it->second;
      rest = p.substr(std::min(end + 1, p.size()));
      return true;
    }
    const size_t slash = text.rfind('\\', end - 1);
    if (slash == std::string::npos || slash == 0) break;
    end = slash;
  }
  return false;
}

std::vector<std::string> Split(std::string_view s) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == '\\' || c == '/') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  parts.push_back(cur);
  return parts;
}

}  // namespace

bool Spelled(std::string_view nativeName) {
  if (nativeName.find('\\') != std::string_view::npos) return false;
  if (std::all_of(nativeName.begin(), nativeName.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return true;
  size_t start = 0;
  for (;;) {
    const size_t slash = nativeName.find('/', start);
    const std::string_view name =
        nativeName.substr(start, slash == std::string_view::npos ? slash : slash - start);
    const bool spelled = win1252::IsUtf8(name) ? win1252::ToUtf8(win1252::FromUtf8(name)) == name
                                               : std::none_of(name.begin(), name.end(), [](char c) {
                                                   return win1252::Unassigned(static_cast<unsigned char>(c));
                                                 });
    if (!spelled) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool WrittenBack(std::string_view nativeName) { return win1252::IsUtf8(nativeName) && Spelled(nativeName); }

std::string JoinNative(std::string_view nativeFolder, std::string_view nativeName) {
  if (nativeFolder.empty() || nativeName.empty()) return std::string();
  std::string path(nativeFolder);
  if (path.back() != '/') path += '/';
  path += nativeName;
  return path;
}

std::string NativeNameIn(std::string_view nativeFolder, std::string_view nativeName) {
  const std::string exact = JoinNative(nativeFolder, nativeName);
  if (exact.empty()) return exact;
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0 || errno != ENOENT || !WrittenBack(nativeName)) return exact;
  FolderNames names{std::string(nativeFolder)};
  const std::string found = names.Native(FromNative(nativeName));
  return found.empty() ? exact : found;
}

std::string ProgramFile() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0) return std::string();
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      break;
    }
    if (path.size() >= (size_t{1} << 20)) return std::string();
    path.resize(path.size() * 2);  // cut short: as long again
  }
  // A program file replaced while it runs (by an update) is named so; its
  // folder is still the program's own.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted) && !Exists(path)) path.resize(path.size() - kDeleted.size());
  return path.front() == '/' ? path : std::string();
}

std::string ProgramFolder() {
  const std::string exe = ProgramFile();
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string ProgramName() {
  const std::string exe = ProgramFile();
  if (exe.empty()) return std::string();
  std::string name = FromNative(exe.substr(exe.rfind('/') + 1));
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

void ReloadMaps() {
  std::lock_guard<std::mutex> lock(g_mapsMutex);
  delete g_maps;
  g_maps = nullptr;
}

void SetMountTable(const std::string& file) {
  {
    std::lock_guard<std::mutex> lock(g_mapsMutex);
    g_mountTable = file.empty() ? "/proc/mounts" : file;
  }
  ReloadMaps();
}

std::string UncOf(std::string_view nativePath) {
  if (nativePath.empty() || nativePath[0] != '/') return std::string();
  std::string path = TrimSlash(std::string(nativePath));
  const Maps& m = GetMaps();
  const Share* best = nullptr;
  for (const Share& share : m.shares) {
    const bool inside =
        share.dir == "/" || path == share.dir || path.compare(0, share.dir.size() + 1, share.dir + "/") == 0;
    if (inside && (!best || share.dir.size() > best->dir.size())) best = &share;
  }
  if (!best) return std::string();
  std::string unc;
  for (const std::string& part : best->name) unc += "\\" + part;
  unc.insert(0, "\\");
  const std::string_view rest = nativePath.substr(best->dir == "/" ? 0 : best->dir.size());
  unc += SuiteText(rest);  // a part below the share, never a folder of its own
  return unc;
}

std::string DriveOf(std::string_view nativePath) {
  if (nativePath.empty() || nativePath[0] != '/') return std::string();
  const std::string path = TrimSlash(std::string(nativePath));
  const Maps& m = GetMaps();
  const std::pair<const char, std::string>* best = nullptr;
  for (const auto& drive : m.drives) {
    const std::string& dir = drive.second;
    const bool inside = dir == "/" || path == dir || path.compare(0, dir.size() + 1, dir + "/") == 0;
    if (inside && (!best || dir.size() > best->second.size())) best = &drive;
  }
  if (!best) return std::string();
  const std::string_view rest = nativePath.substr(best->second == "/" ? 0 : best->second.size());
  const std::string below = SuiteText(rest);  // a part below the drive, never a folder of its own
  return std::string(1, best->first) + ":" + (below.empty() ? "\\" : below);
}

namespace {

// The components below the root of a drive or a share, "." and ".." taken
// as Windows takes them: ".." at the root stays at the root, so no path
// climbs above the folder its drive or share maps to.
std::vector<std::string> BelowRoot(const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) {
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      out.push_back(part);
    } else if (!out.empty()) {
      out.pop_back();
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> PartsBelowRoot(std::string_view rest) { return BelowRoot(Split(rest)); }

namespace {

std::string NativeNoTrail(std::string_view p, bool lookUp) {
  if (p.empty()) return std::string();
  bool lost = false;
  auto finish = [lookUp, &lost](std::string base, const std::vector<std::string>& parts) {
    return lookUp ? Resolve(std::move(base), parts, lost) : Compose(std::move(base), parts);
  };
  // Drive letter.
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    const auto& m = GetMaps();
    char letter = static_cast<char>(win1252::ToUpper(static_cast<unsigned char>(p[0])));
    auto it = m.drives.find(letter);
    if (it == m.drives.end()) return std::string();
    return finish(it->second, PartsBelowRoot(p.substr(2)));
  }
  // UNC "\\server\share\rest".
  if (p.size() > 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/')) {
    auto parts = Split(p.substr(2));
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return std::string();
    const Share* share = ShareOf(GetMaps(), parts);
    if (!share) return std::string();
    const auto below = parts.begin() + static_cast<std::ptrdiff_t>(share->name.size());
    return finish(share->dir, BelowRoot(std::vector<std::string>(below, parts.end())));
  }
  // A folder whose suite form lost something is reached as it was found.
  std::string spelled;
  std::string_view rest;
  if ((p[0] == '\\' || p[0] == '/') && SpelledFolder(p, spelled, rest)) return finish(spelled, Split(rest));
  auto parts = Split(p);
  std::string base;
  if (p[0] == '\\' || p[0] == '/') base = "/";
  std::string r = finish(base, parts);
  if (lost) {
    errno = ENOENT;  // the entry the text lost is not found by it
    return std::string();
  }
  // "." and ".\" name the current folder; they are not unmappable paths.
  return r.empty() ? std::string(".") : r;
}

std::string WithTrail(std::string r, std::string_view p) {
  // A folder written with its final separator keeps it.
  if (!r.empty() && r.back() != '/' && (p.back() == '\\' || p.back() == '/')) r.push_back('/');
  return r;
}

}  // namespace

std::string Native(std::string_view p) { return WithTrail(NativeNoTrail(p, true), p); }

std::string NativeAsWritten(std::string_view p) { return WithTrail(NativeNoTrail(p, false), p); }

std::string FromNative(std::string_view nativeName) {
  if (win1252::IsUtf8(nativeName)) return win1252::FromUtf8(nativeName);
  // Each name of the path is read on its own: a folder of UTF-8 may hold
  // one of Windows-1252 bytes.
  std::string text;
  size_t start = 0;
  for (;;) {
    const size_t slash = nativeName.find('/', start);
    text += NameText(nativeName.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) return text;
    text += '/';
    start = slash + 1;
  }
}

std::string SuiteText(std::string_view nativePath) {
  std::string s = FromNative(nativePath);
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

std::string SuiteForm(std::string_view nativePath) {
  std::string s = SuiteText(nativePath);
  RememberSpelling(nativePath, s);
  return s;
}

std::vector<Entry> ListFolder(const std::string& nativeDir) {
  std::vector<Entry> out;
  if (nativeDir.empty()) return out;  // a folder that did not resolve lists nothing
  const std::string& dir = nativeDir;
  posix_io::DirHandle d(dir.c_str());
  if (!d) return out;
  while (dirent* e = d.Next()) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    Entry en;
    en.name = FromNative(name);
    en.native = name;
    if (e->d_type == DT_DIR || e->d_type == DT_REG) {
      en.isDir = e->d_type == DT_DIR;
      en.isFile = e->d_type == DT_REG;
    } else {
      // A link (followed, as stat follows it) or a file system that does
      // not say: ask.
      const posix_io::StatResult st = posix_io::Stat(JoinNative(dir, name));
      en.isDir = st && S_ISDIR(st.st.st_mode);
    }
    out.push_back(std::move(en));
  }
  // Twins of one text (Windows-1252 bytes and UTF-8) come in the order of
  // their bytes, not as the folder happens to give them.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    int c = win1252::CompareNoCase(a.name, b.name);
    return c != 0 ? c < 0 : a.name != b.name ? a.name < b.name : a.native < b.native;
  });
  return out;
}

FolderNames::FolderNames(std::string nativeDir) : dir_(TrimSlash(std::move(nativeDir))) {}

FolderNames::FolderNames(int folderFd) : listed_(true) {
  posix_io::DirHandle d = posix_io::DirHandle::FromFd(
      posix_io::UniqueFd(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  if (!d) return;
  while (dirent* e = d.Next()) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") Added(name);
  }
}

void FolderNames::List() {
  listed_ = true;
  if (dir_.empty()) return;
  posix_io::DirHandle d(dir_.c_str());
  if (!d) return;
  while (dirent* e = d.Next()) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") Added(name);
  }
}

void FolderNames::Added(std::string_view nativeName) {
  exact_.emplace(nativeName);
  // A name the suite text cannot spell is reached by its own bytes only;
  // one of Windows-1252 bytes yields to a UTF-8 name spelled the same.
  const std::string folded = win1252::Upper(FromNative(nativeName));
  if (!Spelled(nativeName)) {
    lost_.insert(folded);
  } else {
    std::vector<std::string>& names = spelled_[folded];
    if (std::find(names.begin(), names.end(), nativeName) == names.end()) names.emplace_back(nativeName);
  }
}

void FolderNames::KeptForItsName(std::string_view nativeName) {
  if (!listed_) List();
  if (!Spelled(nativeName)) return;
  const auto it = spelled_.find(win1252::Upper(FromNative(nativeName)));
  if (it == spelled_.end()) return;
  std::erase(it->second, nativeName);
}

void FolderNames::Placed(std::string_view nativeName) {
  if (!listed_) List();
  exact_.emplace(nativeName);
  const bool fresh = placed_.emplace(nativeName).second;
  const std::string folded = win1252::Upper(FromNative(nativeName));
  if (!Spelled(nativeName)) {
    lost_.insert(folded);
    return;
  }
  // Held by its own name alone (as KeptForItsName leaves it), and found by
  // its spelling among the placed ones.
  if (const auto it = spelled_.find(folded); it != spelled_.end()) std::erase(it->second, nativeName);
  if (fresh) placedSpelled_[folded].emplace_back(nativeName);
}

std::string FolderNames::Holder(std::string_view nativeName) {
  if (!listed_) List();
  if (exact_.count(std::string(nativeName))) return std::string(nativeName);
  if (nativeName.empty() || !Spelled(nativeName)) return std::string();
  const std::string text = FromNative(nativeName);
  const auto it = spelled_.find(win1252::Upper(text));
  if (it == spelled_.end()) return std::string();
  detail::SharedSpelling entries;
  bool exactBytes = false;
  for (const std::string& name : it->second) {
    entries.Offer(name);
    exactBytes = exactBytes || name == text;
  }
  return entries.Holder(!win1252::IsUtf8(text) && exactBytes ? text : std::string());
}

std::string FolderNames::PlacedHolder(std::string_view nativeName) {
  if (!listed_) List();
  if (placed_.count(std::string(nativeName))) return std::string(nativeName);
  if (nativeName.empty() || !Spelled(nativeName)) return std::string();
  const auto it = placedSpelled_.find(win1252::Upper(FromNative(nativeName)));
  if (it == placedSpelled_.end()) return std::string();
  detail::SharedSpelling entries;
  for (const std::string& name : it->second) entries.Offer(name);
  return entries.Holder(std::string());
}

std::string FolderNames::Native(std::string_view name) {
  const std::string native = win1252::ToUtf8(name);
  std::string held = Holder(native);
  if (held.empty()) {
    // The lost spelling of an entry names no path.
    if (lost_.count(win1252::Upper(name))) return std::string();
    held = native;
  }
  return JoinNative(dir_, held);
}

std::string SpellingKey(std::string_view nativeName) {
  if (!Spelled(nativeName)) return "#" + std::string(nativeName);
  return "=" + win1252::Upper(FromNative(nativeName));
}

bool MaskMatch(std::string_view mask, std::string_view name) {
  // "*.*" and "*" match everything, as the platform's listing does.
  if (mask == "*.*" || mask == "*") return true;
  size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
  auto eq = [](char a, char b) {
    return win1252::ToUpper(static_cast<unsigned char>(a)) == win1252::ToUpper(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || eq(mask[m], name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // A trailing ".*" also matches a name with no extension ("abc" ~ "abc.*").
  if (m + 2 == mask.size() && mask[m] == '.' && mask[m + 1] == '*') return true;
  return m == mask.size();
}

namespace {

// Whether the mask is the spelling of the name, or "stem.*" of its stem
// (how a name given without its extension is looked for), a name without
// extension being its own stem.
bool SpellingOf(std::string_view mask, std::string_view name) {
  if (win1252::EqualsNoCase(name, mask)) return true;
  if (mask.size() < 3 || mask.substr(mask.size() - 2) != ".*") return false;
  const size_t dot = name.rfind('.');
  return win1252::EqualsNoCase(name.substr(0, dot), mask.substr(0, mask.size() - 2));
}

}  // namespace

std::vector<Entry> MaskEntries(const std::vector<Entry>& entries, std::string_view mask) {
  const bool wildcards = mask.find_first_of("*?") != std::string_view::npos;
  // A name of Windows-1252 bytes that a UTF-8 name of the listing spells
  // alike is left to that one, as Native leaves it.
  std::unordered_set<std::string> utf8;
  for (const Entry& e : entries)
    if (win1252::IsUtf8(e.native) && Spelled(e.native)) utf8.insert(win1252::Upper(e.name));
  std::vector<bool> spelled(entries.size());
  bool lostSpelling = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    spelled[i] = Spelled(e.native) && (win1252::IsUtf8(e.native) || !utf8.count(win1252::Upper(e.name)));
    if (!spelled[i] && SpellingOf(mask, e.name)) lostSpelling = true;  // the "?" are that name's lost letters
  }
  std::vector<Entry> out;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    // A lost spelling names only an entry that it spells, never one its
    // "?" would take as wildcards.
    const bool named = lostSpelling ? spelled[i] && SpellingOf(mask, e.name)
                                    : (spelled[i] || wildcards) && MaskMatch(mask, e.name);
    if (named) out.push_back(e);
  }
  return out;
}

}  // namespace ospath
