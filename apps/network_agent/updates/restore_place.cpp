#include "apps/network_agent/updates/restore_place.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/base/text_tools.h"
#include "core/files/os_path.h"

namespace updates {
namespace {

namespace fs = std::filesystem;
using posix_io::UniqueFd;

// The aside folder's parts: the replaced files and the journal (written as
// its temporary first); the unpacked files lie anywhere else in it.
constexpr const char* kKeptSub = "anteriores";
constexpr const char* kJournal = "diario";
constexpr const char* kJournalTemp = "diario.tmp";
constexpr const char* kHeader = "Quorvin restauracion 1";
constexpr const char* kPlacing = "colocando";
constexpr const char* kUndoing = "deshaciendo";
constexpr const char* kAsidePrefix = ".restaurar-";
// No restore's journal comes near it: 10,000 names of at most a few
// hundred bytes.
constexpr off_t kJournalLimit = 64 << 20;

std::function<bool(PlaceStep, size_t)>& Hook() {
  static std::function<bool(PlaceStep, size_t)> hook;
  return hook;
}
bool Step(PlaceStep s, size_t index = 0) { return !Hook() || Hook()(s, index); }

// One file of a journal.  Paths of the aside folder are relative to it.
struct Entry {
  std::string target;    // one component of the suite folder, native
  std::string unpacked;  // where the unpacking put it
  std::string kept;      // "anteriores/<n>", or "" when no file was there
  dev_t dev = 0;         // of the unpacked file: the target is it once placed
  ino_t ino = 0;
};
struct Journal {
  bool undoing = false;
  std::vector<Entry> entries;
};

// Names may hold any byte but NUL: tabs, line ends and "%" are written as
// "%XX".
std::string Escape(const std::string& s) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : s) {
    if (c < 0x20 || c == '%' || c == 0x7F) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
std::optional<std::string> Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return std::nullopt;
    const auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int hi = digit(s[i + 1]), lo = digit(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

bool OneComponent(const std::string& s) {
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos &&
         s.find('\0') == std::string::npos;
}
// "<sub>/<one component>".
bool InSub(const std::string& s, const char* sub) {
  const std::string prefix = std::string(sub) + "/";
  return s.rfind(prefix, 0) == 0 && OneComponent(s.substr(prefix.size()));
}

// A path inside the aside folder where an unpacking may put a file: below
// it, never among the replaced files nor the journal.
bool UnpackedPlace(const std::string& s) {
  if (s.empty() || s.front() == '/' || s.rfind(std::string(kKeptSub) + "/", 0) == 0 || s == kJournal ||
      s == kJournalTemp)
    return false;
  size_t pos = 0;
  for (;;) {
    const size_t cut = s.find('/', pos);
    if (!OneComponent(s.substr(pos, cut == std::string::npos ? std::string::npos : cut - pos))) return false;
    if (cut == std::string::npos) return true;
    pos = cut + 1;
  }
}

bool SyncFolder(const std::string& dir) {
  const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd && ::fsync(fd.get()) == 0;
}

// The journal on disk, whole or not at all: its temporary, synced, renamed
// over the last one, and the folder synced.
bool WriteJournal(const std::string& aside, const Journal& j) {
  std::string text = std::string(kHeader) + "\n" + (j.undoing ? kUndoing : kPlacing) + "\n";
  for (const Entry& e : j.entries)
    text += Escape(e.target) + "\t" + Escape(e.unpacked) + "\t" + (e.kept.empty() ? "-" : Escape(e.kept)) +
            "\t" + std::to_string(e.dev) + "\t" + std::to_string(e.ino) + "\n";
  text += "fin\t" + std::to_string(j.entries.size()) + "\n";
  const std::string temp = aside + "/" + kJournalTemp;
  ::unlink(temp.c_str());
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd || !posix_io::WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0 || !fd.Close()) {
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), (aside + "/" + kJournal).c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return SyncFolder(aside);
}

// The journal as written, or nothing when it is not one whole journal of
// ours, with paths only where a restore puts them.
std::optional<Journal> ReadJournal(const std::string& aside) {
  const UniqueFd fd(::open((aside + "/" + kJournal).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return std::nullopt;
  const posix_io::StatResult st = posix_io::Fstat(fd.get());
  if (!st || !S_ISREG(st.st.st_mode) || st.st.st_size > kJournalLimit) return std::nullopt;
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > static_cast<size_t>(kJournalLimit)) return std::nullopt;
  }
  if (text.empty() || text.back() != '\n') return std::nullopt;
  text.pop_back();
  const std::vector<std::string> lines = tools::Split(text, '\n');
  if (lines.size() < 3 || lines[0] != kHeader || (lines[1] != kPlacing && lines[1] != kUndoing))
    return std::nullopt;
  Journal j;
  j.undoing = lines[1] == kUndoing;
  for (size_t i = 2; i + 1 < lines.size(); ++i) {
    const std::vector<std::string> f = tools::Split(lines[i], '\t');
    if (f.size() != 5) return std::nullopt;
    Entry e;
    const auto target = Unescape(f[0]), unpacked = Unescape(f[1]);
    const auto kept = f[2] == "-" ? std::optional<std::string>("") : Unescape(f[2]);
    if (!target || !unpacked || !kept || !OneComponent(*target) || !UnpackedPlace(*unpacked) ||
        (!kept->empty() && !InSub(*kept, kKeptSub)))
      return std::nullopt;
    e.target = *target;
    e.unpacked = *unpacked;
    e.kept = *kept;
    try {
      e.dev = static_cast<dev_t>(std::stoull(f[3]));
      e.ino = static_cast<ino_t>(std::stoull(f[4]));
    } catch (const std::exception&) {
      return std::nullopt;
    }
    j.entries.push_back(std::move(e));
  }
  if (lines.back() != "fin\t" + std::to_string(j.entries.size())) return std::nullopt;
  return j;
}

// The steps on one entry, each one safe to take again after a cut.
class Steps {
 public:
  Steps(std::string dir, std::string aside) : dir_(std::move(dir)), aside_(std::move(aside)) {}

  std::string Target(const Entry& e) const { return dir_ + "/" + e.target; }
  std::string InAside(const std::string& rel) const { return aside_ + "/" + rel; }

  // The target is the unpacked file: it has been placed.
  bool Placed(const Entry& e) const { return Is(Target(e), e); }
  bool UnpackedThere(const Entry& e) const { return Is(InAside(e.unpacked), e); }
  bool KeptThere(const Entry& e) const { return !e.kept.empty() && posix_io::Lstat(InAside(e.kept)); }

  // Whether the restore can go on to its end from here.
  bool CanFinish(const Entry& e) const {
    if (Placed(e)) return true;
    if (!UnpackedThere(e)) return false;
    return e.kept.empty() || KeptThere(e) || posix_io::Lstat(Target(e));
  }

  // The replaced file kept aside: a second name for it, or where the
  // folder does not allow one (another user's file), a whole copy.
  bool Keep(const Entry& e) const {
    if (e.kept.empty() || KeptThere(e)) return true;
    const std::string target = Target(e), kept = InAside(e.kept);
    if (::link(target.c_str(), kept.c_str()) == 0) return true;
    const posix_io::StatResult st = posix_io::Lstat(target);
    if (!st) return false;
    const std::string temp = kept + ".tmp";
    ::unlink(temp.c_str());
    bool ok = false;
    if (S_ISLNK(st.st.st_mode)) {
      std::error_code ec;
      const fs::path to = fs::read_symlink(target, ec);
      ok = !ec && ::symlink(to.c_str(), temp.c_str()) == 0;
    } else if (S_ISREG(st.st.st_mode)) {
      std::error_code ec;
      ok = fs::copy_file(target, temp, fs::copy_options::overwrite_existing, ec) && !ec &&
           ::chmod(temp.c_str(), st.st.st_mode & 07777) == 0;
      if (ok) {
        const UniqueFd fd(::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        ok = fd && ::fsync(fd.get()) == 0;
      }
    }
    if (ok) ok = ::rename(temp.c_str(), kept.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
  }

  bool Forward(const Entry& e) const {
    if (Placed(e)) return true;
    if (!UnpackedThere(e) || !Keep(e)) return false;
    return ::rename(InAside(e.unpacked).c_str(), Target(e).c_str()) == 0;
  }

  bool Back(const Entry& e) const {
    if (!Placed(e)) return true;  // it holds what it held before
    if (e.kept.empty()) return ::unlink(Target(e).c_str()) == 0 || errno == ENOENT;
    return KeptThere(e) && ::rename(InAside(e.kept).c_str(), Target(e).c_str()) == 0;
  }

  // Puts back every entry, the last first.  False when one could not be.
  bool Undo(const std::vector<Entry>& entries) const {
    bool ok = true;
    pump::Pacer pacer;
    for (size_t i = entries.size(); i-- > 0;) {
      pacer.Tick();
      ok = Step(PlaceStep::PuttingBack, i) && Back(entries[i]) && ok;
    }
    SyncFolder(dir_);
    return ok;
  }

  // The aside folder goes, its journal last: a cut meanwhile leaves a
  // journal whose files are all where it says.
  bool Remove() const {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(aside_, ec))
      if (e.path().filename() != kJournal) fs::remove_all(e.path(), ec);
    if (!Step(PlaceStep::Cleaning)) return false;
    ::unlink(InAside(kJournal).c_str());
    fs::remove_all(aside_, ec);
    return !fs::exists(fs::symlink_status(aside_, ec));
  }

 private:
  static bool Is(const std::string& path, const Entry& e) {
    const posix_io::StatResult st = posix_io::Lstat(path);
    return st && st.st.st_dev == e.dev && st.st.st_ino == e.ino;
  }

  std::string dir_, aside_;
};

// The marks this process holds, by folder.
struct HeldMark {
  int fd = -1;
  int count = 0;
};
std::mutex& MarksMutex() {
  static std::mutex m;
  return m;
}
std::map<std::pair<dev_t, ino_t>, HeldMark>& Marks() {
  static std::map<std::pair<dev_t, ino_t>, HeldMark> marks;
  return marks;
}

// The aside folders (".restaurar-*") in the folder, in order of name.
std::vector<std::string> AsideFolders(const std::string& dir) {
  std::vector<std::string> asides;
  posix_io::DirHandle d(dir.c_str());
  while (d)
    if (const dirent* e = d.Next(); !e)
      break;
    else if (std::string name = e->d_name; name.rfind(kAsidePrefix, 0) == 0)
      asides.push_back(dir + "/" + name);
  std::sort(asides.begin(), asides.end());
  return asides;
}

}  // namespace

RestoreMark::RestoreMark(const std::string& dir, std::chrono::milliseconds wait) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const posix_io::StatResult st = fd ? posix_io::Fstat(fd.get()) : posix_io::StatResult{};
  if (!st) return;
  key_ = {st.st.st_dev, st.st.st_ino};
  {
    const std::lock_guard<std::mutex> lock(MarksMutex());
    if (auto it = Marks().find(key_); it != Marks().end()) {
      ++it->second.count;
      held_ = true;
      return;
    }
  }
  // flock marks go with their process: one that is ended leaves none.
  const auto end = std::chrono::steady_clock::now() + wait;
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    if (std::chrono::steady_clock::now() >= end) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::lock_guard<std::mutex> lock(MarksMutex());
  Marks()[key_] = {fd.release(), 1};
  held_ = true;
}

RestoreMark::~RestoreMark() {
  if (!held_) return;
  const std::lock_guard<std::mutex> lock(MarksMutex());
  const auto it = Marks().find(key_);
  if (it == Marks().end() || --it->second.count > 0) return;
  ::flock(it->second.fd, LOCK_UN);
  ::close(it->second.fd);
  Marks().erase(it);
}

bool RestoreRunsIn(const std::string& dir) {
  const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return false;
  if (const posix_io::StatResult st = posix_io::Fstat(fd.get()); st) {
    const std::lock_guard<std::mutex> lock(MarksMutex());
    if (Marks().count({st.st.st_dev, st.st.st_ino})) return true;
  }
  if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  ::flock(fd.get(), LOCK_UN);
  return false;
}

void SetPlaceStepHook(std::function<bool(PlaceStep, size_t)> hook) { Hook() = std::move(hook); }

PlaceResult PlaceRestoredFiles(const std::string& dir, const std::string& aside,
                               const std::vector<RestoredFile>& files) {
  PlaceResult r;
  const Steps steps(dir, aside);
  auto fail = [&](const std::string& name) {
    r.outcome = PlaceResult::Outcome::NotPlaced;
    r.notPlaced = name;
    r.placed = 0;
    std::error_code ec;
    fs::remove_all(aside, ec);
    return r;
  };
  const RestoreMark mark(dir);
  if (!mark.held()) {
    fail("");
    r.outcome = PlaceResult::Outcome::Busy;
    return r;
  }

  // What goes where, before anything moves.  The folder is listed once for
  // all the names, as many as they are.
  Journal journal;
  std::vector<std::string> names;
  ospath::FolderNames targets(dir);
  pump::Pacer pacer;
  const std::string asideRoot = aside + "/";
  for (size_t i = 0; i < files.size(); ++i) {
    pacer.Tick();
    const std::string& name = files[i].name;
    // A link or anything else that is no ordinary file stays out.
    const posix_io::StatResult unpacked = posix_io::Lstat(files[i].unpacked);
    if (!unpacked || !S_ISREG(unpacked.st.st_mode)) {
      r.skipped.push_back(name);
      continue;
    }
    const std::string target = targets.Native(name);
    const size_t slash = target.rfind('/');
    if (target.empty() || slash == std::string::npos || target.substr(0, slash) != dir ||
        !OneComponent(target.substr(slash + 1)) || files[i].unpacked.rfind(asideRoot, 0) != 0 ||
        !UnpackedPlace(files[i].unpacked.substr(asideRoot.size())) ||
        ::chmod(files[i].unpacked.c_str(), 0644) != 0)
      return fail(name);
    Entry e;
    e.target = target.substr(slash + 1);
    e.unpacked = files[i].unpacked.substr(aside.size() + 1);
    e.dev = unpacked.st.st_dev;
    e.ino = unpacked.st.st_ino;
    if (const posix_io::StatResult st = posix_io::Lstat(target); st) {
      // A folder of that name cannot give way to a file.
      if (S_ISDIR(st.st.st_mode)) return fail(name);
      e.kept = std::string(kKeptSub) + "/" + std::to_string(journal.entries.size());
    } else {
      targets.Added(e.target);
    }
    journal.entries.push_back(std::move(e));
    names.push_back(name);
  }
  if (journal.entries.empty()) {
    fail("");
    r.outcome = PlaceResult::Outcome::Placed;
    return r;
  }
  // The unpacked files on disk before the journal says they may move.
  ::mkdir((aside + "/" + kKeptSub).c_str(), 0700);
  if (const UniqueFd fd(::open(aside.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      !fd || ::syncfs(fd.get()) != 0)
    return fail(names.front());
  if (!Step(PlaceStep::WritingJournal) || !WriteJournal(aside, journal)) return fail(names.front());

  // Every replaced file aside, then each unpacked one into its place.
  size_t failed = journal.entries.size();
  for (size_t i = 0; i < journal.entries.size() && failed == journal.entries.size(); ++i) {
    pacer.Tick();
    if (!steps.Keep(journal.entries[i])) failed = i;
  }
  if (failed == journal.entries.size()) {
    SyncFolder(aside + "/" + kKeptSub);
    if (!Step(PlaceStep::KeptAside)) failed = 0;
  }
  for (size_t i = 0; i < journal.entries.size() && failed == journal.entries.size(); ++i) {
    pacer.Tick();
    if (!Step(PlaceStep::Moving, i) || !steps.Forward(journal.entries[i])) failed = i;
  }
  if (failed == journal.entries.size() && !Step(PlaceStep::AllPlaced)) failed = journal.entries.size() - 1;

  if (failed < journal.entries.size()) {
    journal.undoing = true;
    WriteJournal(aside, journal);  // even unwritten, the journal leads back: a file moved is no longer aside
    r.outcome = PlaceResult::Outcome::NotPlaced;
    r.notPlaced = names[failed];
    // What could not be put back stays aside for the next start.
    if (steps.Undo(journal.entries)) steps.Remove();
    return r;
  }
  SyncFolder(dir);
  steps.Remove();
  r.outcome = PlaceResult::Outcome::Placed;
  r.placed = journal.entries.size();
  return r;
}

std::vector<RecoveredRestore> RecoverRestores(
    const std::string& dir, std::chrono::milliseconds wait,
    const std::function<void(const std::vector<ReplacedFile>&)>& whole) {
  std::vector<RecoveredRestore> found;
  // A start without any aside folder, nearly every one, neither takes the
  // mark nor waits for it.
  if (AsideFolders(dir).empty()) return found;
  const RestoreMark mark(dir, wait);
  if (!mark.held()) return found;
  // Listed again: a restore that held the mark meanwhile may have left one.
  for (const std::string& aside : AsideFolders(dir)) {
    // Only a real folder of this user's: another user's restore is his
    // agent's to finish, and a link leads out of the folder.
    const posix_io::StatResult st = posix_io::Lstat(aside);
    if (!st || !S_ISDIR(st.st.st_mode) || st.st.st_uid != ::geteuid()) continue;
    RecoveredRestore rec;
    rec.aside = aside;
    const Steps steps(dir, aside);
    const std::optional<Journal> journal = ReadJournal(aside);
    if (!journal) {
      // Cut before its journal was whole: no file has moved.
      if (posix_io::Lstat(aside + "/" + kJournal)) {
        rec.kind = RecoveredRestore::Kind::Stuck;
      } else {
        steps.Remove();
        rec.kind = RecoveredRestore::Kind::Unpacking;
      }
      found.push_back(rec);
      continue;
    }
    Journal j = *journal;
    rec.files = j.entries.size();
    bool undo = j.undoing;
    if (!undo) {
      undo = !std::all_of(j.entries.begin(), j.entries.end(),
                          [&](const Entry& e) { return steps.CanFinish(e); });
      pump::Pacer pacer;
      for (size_t i = 0; !undo && i < j.entries.size(); ++i) {
        pacer.Tick();
        undo = !steps.Forward(j.entries[i]);
      }
      if (undo) {
        j.undoing = true;
        WriteJournal(aside, j);
      }
    }
    // Whole one way or the other, the aside folder is no longer needed;
    // when putting back failed it keeps the only copies of the old files.
    if (!undo) {
      SyncFolder(dir);
      if (whole) {
        std::vector<ReplacedFile> replaced;
        replaced.reserve(j.entries.size());
        for (const Entry& e : j.entries)
          replaced.push_back({steps.Target(e), steps.KeptThere(e) ? steps.InAside(e.kept) : ""});
        whole(replaced);
      }
      rec.kind = RecoveredRestore::Kind::Finished;
      steps.Remove();
    } else if (steps.Undo(j.entries)) {
      rec.kind = RecoveredRestore::Kind::Undone;
      steps.Remove();
    } else {
      rec.kind = RecoveredRestore::Kind::Stuck;
    }
    found.push_back(rec);
  }
  return found;
}

}  // namespace updates
