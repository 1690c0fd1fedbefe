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
#include <unordered_map>
#include <unordered_set>

#include "apps/network_agent/updates/restore_journal.h"
#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"

namespace updates {
namespace {

namespace fs = std::filesystem;
using posix_io::UniqueFd;

using journal::AppendToJournal;
using journal::Entry;
using journal::Identity;
using journal::Journal;
using journal::JournalRead;
using journal::kJournal;
using journal::kKeptSub;
using journal::kNothing;
using journal::OneComponent;
using journal::ReadJournal;
using journal::SyncFolder;
using journal::UnpackedPlace;
using journal::WriteJournal;

constexpr const char* kAsidePrefix = ".restaurar-";
// An aside folder that is no longer needed, whatever is left of it.
constexpr const char* kDonePrefix = ".restaurado-";

std::function<bool(PlaceStep, size_t)>& Hook() {
  static std::function<bool(PlaceStep, size_t)> hook;
  return hook;
}
bool Step(PlaceStep s, size_t index = 0) { return !Hook() || Hook()(s, index); }

using Cause = RecoveredRestore::Cause;

// What putting back the files of a restore came to.
struct Undone {
  bool whole = true;
  Cause cause = Cause::None;  // what kept it from being whole
  int error = 0;
  std::string changed;
  std::vector<std::string> leftAsFound;  // never replaced, changed meanwhile
};

// The steps on one entry, each one safe to take again after a cut, each
// one judged by the bytes it finds.
class Steps {
 public:
  Steps(std::string dir, std::string aside) : dir_(std::move(dir)), aside_(std::move(aside)) {}

  std::string Target(const Entry& e) const { return ospath::JoinNative(dir_, e.target); }
  std::string InAside(const std::string& rel) const { return ospath::JoinNative(aside_, rel); }

  static bool IsNew(const std::string& id, const Entry& e) { return !id.empty() && id == e.now; }
  static bool IsOld(const std::string& id, const Entry& e) { return !id.empty() && id == e.was; }
  bool KeptWhole(const Entry& e) const { return !e.kept.empty() && IsOld(Identity(InAside(e.kept)), e); }
  bool UnpackedWhole(const Entry& e) const { return IsNew(Identity(InAside(e.unpacked)), e); }

  // Whether the restore can go on to its end from here: the file in place
  // is the new one, or it is the old one, the new one waits and what is
  // kept of the old one (if anything yet) is it.  A look that fails tells
  // nothing, and nothing goes on from it.
  bool CanFinish(const Entry& e) const {
    const std::string id = Identity(Target(e));
    if (IsNew(id, e)) return true;
    if (!IsOld(id, e) || !UnpackedWhole(e)) return false;
    if (e.kept.empty()) return true;
    const std::string kept = Identity(InAside(e.kept));
    return kept == kNothing || IsOld(kept, e);
  }

  // The replaced file kept aside: a second name for it, or where the
  // folder does not allow one (another user's file), a whole copy.
  bool Keep(const Entry& e) const {
    if (e.kept.empty() || posix_io::Lstat(InAside(e.kept))) return true;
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

  // The placing's own move: the plan was made a moment ago under the mark.
  bool Move(const Entry& e) const { return ::rename(InAside(e.unpacked).c_str(), Target(e).c_str()) == 0; }

  // A start's move, from what it finds.
  bool Forward(const Entry& e) const {
    if (!CanFinish(e)) return false;
    if (IsNew(Identity(Target(e)), e)) return true;
    return Keep(e) && (e.kept.empty() || KeptWhole(e)) && Move(e);
  }

  // What putting back one entry came to.
  enum class Back {
    Done,         // the file is as it was before
    LeftAsFound,  // never replaced, it was changed meanwhile: left so
    Changed,      // placed, it was changed since, or its copy from before was
    Failed,       // a look or a move failed
  };

  // Puts back one entry.  A file in place that is neither the new one nor
  // the old one, or an old one not whole aside, stays where it is, and so
  // does its copy.
  Back PutBack(const Entry& e) const {
    const std::string id = Identity(Target(e));
    if (IsOld(id, e)) return Back::Done;
    if (!IsNew(id, e)) {
      // Its new copy still waits where the unpacking put it: the restore
      // never replaced the file, and what is in place now is none of its.
      const posix_io::StatResult waiting = posix_io::Lstat(InAside(e.unpacked));
      if (waiting) return id.empty() ? Back::Done : Back::LeftAsFound;
      if (waiting.err != ENOENT || id.empty()) return Back::Failed;
      if (id != kNothing) return Back::Changed;
    }
    // A file new to the folder goes.
    if (e.was == kNothing)
      return ::unlink(Target(e).c_str()) == 0 || errno == ENOENT ? Back::Done : Back::Failed;
    const std::string kept = Identity(InAside(e.kept));
    if (!IsOld(kept, e)) return kept.empty() ? Back::Failed : Back::Changed;
    return ::rename(InAside(e.kept).c_str(), Target(e).c_str()) == 0 ? Back::Done : Back::Failed;
  }

  // Puts back every entry, the last first.
  Undone Undo(const std::vector<Entry>& entries) const {
    Undone u;
    pump::Pacer pacer;
    for (size_t i = entries.size(); i-- > 0;) {
      pacer.Tick();
      errno = 0;
      const Back b = Step(PlaceStep::PuttingBack, i) ? PutBack(entries[i]) : Back::Failed;
      if (b == Back::LeftAsFound) u.leftAsFound.push_back(entries[i].target);
      if (b == Back::Done || b == Back::LeftAsFound) continue;
      u.whole = false;
      // What no later start can mend tells more than what one may.
      if (b == Back::Changed && u.cause != Cause::Changed) {
        u.cause = Cause::Changed;
        u.changed = entries[i].target;
      } else if (b == Back::Failed && u.cause == Cause::None) {
        u.cause = Cause::Failed;
        u.error = errno;
      }
    }
    std::reverse(u.leftAsFound.begin(), u.leftAsFound.end());
    SyncFolder(dir_);
    return u;
  }

  // The aside folder goes once the suite folder is whole: renamed first,
  // so that a cut while it is removed leaves one known for done.
  bool Remove() const { return Discard(dir_, aside_); }

  static bool Discard(const std::string& dir, const std::string& aside) {
    const std::string name = fs::path(aside).filename().string();
    std::string done = aside;
    if (name.rfind(kAsidePrefix, 0) == 0) {
      done = ospath::JoinNative(dir, kDonePrefix + name.substr(std::string(kAsidePrefix).size()));
      std::error_code ec;
      fs::remove_all(done, ec);
      if (::rename(aside.c_str(), done.c_str()) != 0) return false;
      SyncFolder(dir);
    }
    if (!Step(PlaceStep::Cleaning)) return false;
    // Nothing in it is needed any more: a folder of this user's that may
    // not be listed (0300) is made so first.
    if (const posix_io::StatResult st = posix_io::Lstat(done); st && S_ISDIR(st.st.st_mode))
      ::chmod(done.c_str(), 0700);
    std::error_code ec;
    fs::remove_all(done, ec);
    return !fs::exists(fs::symlink_status(done, ec));
  }

 private:
  std::string dir_, aside_;
};

// The folder's names, listed once, as PlaceRestoredFiles matches them.
class TargetNames {
 public:
  explicit TargetNames(const std::string& dir) {
    for (const ospath::Entry& e : ospath::ListFolder(dir)) Added(e.native);
  }
  // The folder's own name for `name`: as written, else the first that is
  // the same file (ospath::SpellingKey), else as written.
  std::string Of(const std::string& name) const {
    if (exact_.count(name)) return name;
    const auto it = folded_.find(ospath::SpellingKey(name));
    return it == folded_.end() ? name : it->second;
  }
  void Added(const std::string& name) {
    exact_.insert(name);
    // One spelling names one file: a UTF-8 name before one of Windows-1252
    // bytes spelled the same, as the file layer resolves them.
    const auto [it, isNew] = folded_.try_emplace(ospath::SpellingKey(name), name);
    if (!isNew && !win1252::IsUtf8(it->second) && win1252::IsUtf8(name)) it->second = name;
  }

 private:
  std::unordered_set<std::string> exact_;
  std::unordered_map<std::string, std::string> folded_;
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

// The aside folders (".restaurar-*"), and what is left of those done
// (".restaurado-*"), in the folder, in order of name; nothing (errno set)
// when the folder could not be listed.
std::optional<std::vector<std::string>> AsideFolders(const std::string& dir) {
  std::vector<std::string> asides;
  posix_io::DirHandle d(dir.c_str());
  if (!d) return std::nullopt;
  for (;;) {
    errno = 0;
    const dirent* e = d.Next();
    if (!e && errno != 0) return std::nullopt;
    if (!e) break;
    if (std::string name = e->d_name; name.rfind(kAsidePrefix, 0) == 0 || name.rfind(kDonePrefix, 0) == 0)
      asides.push_back(ospath::JoinNative(dir, name));
  }
  std::sort(asides.begin(), asides.end());
  return asides;
}

}  // namespace

RestoreMark::RestoreMark(const std::string& dir, std::chrono::milliseconds wait) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const posix_io::StatResult st = fd ? posix_io::Fstat(fd.get()) : posix_io::StatResult{};
  if (!st) {
    error_ = fd ? st.err : errno;
    return;
  }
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
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error_ = errno;
      return;
    }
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

namespace {

// Finishes or undoes the restore cut short in one aside folder of this
// user's (".restaurar-*"), as the start does.
RecoveredRestore RecoverOne(const std::string& dir, const std::string& aside) {
  RecoveredRestore rec;
  rec.aside = aside;
  const Steps steps(dir, aside);
  const auto stuck = [&](Cause cause, int error = 0) {
    rec.kind = RecoveredRestore::Kind::Stuck;
    rec.cause = cause;
    rec.error = error;
    return rec;
  };
  JournalRead read;
  if (Step(PlaceStep::ReadingJournal)) {
    read = ReadJournal(aside);
  } else {
    read.status = JournalRead::Status::Unreadable;
    read.error = EIO;
  }
  switch (read.status) {
    case JournalRead::Status::Missing:
      // Without a journal it was cut before it was whole: no file has moved.
      steps.Remove();
      rec.kind = RecoveredRestore::Kind::Unpacking;
      return rec;
    case JournalRead::Status::Unreadable:
      // What it did is unknown: everything stays as it is.
      return stuck(Cause::Unreadable, read.error);
    case JournalRead::Status::NotOurs:
      // One that is no whole journal of ours is acted on in no way.
      return stuck(Cause::NotOurs);
    case JournalRead::Status::Ok:
      break;
  }
  Journal& j = read.journal;
  rec.files = j.entries.size();
  bool undo = j.undoing;
  if (!undo) {
    pump::Pacer pacer;
    for (size_t i = 0; !undo && i < j.entries.size(); ++i) {
      pacer.Tick();
      undo = !steps.CanFinish(j.entries[i]);
    }
    for (size_t i = 0; !undo && i < j.entries.size(); ++i) {
      pacer.Tick();
      undo = !Step(PlaceStep::Moving, i) || !steps.Forward(j.entries[i]);
    }
    SyncFolder(dir);
    if (!undo && !Step(PlaceStep::AllPlaced)) undo = true;
    // Decided before the first file is put back, for every later start.
    if (undo) AppendToJournal(aside, j);
  }
  // Whole one way or the other, the aside folder is no longer needed;
  // when putting back failed it keeps the only copies of the old files.
  if (!undo) {
    rec.kind = RecoveredRestore::Kind::Finished;
    steps.Remove();
    return rec;
  }
  if (!Step(PlaceStep::Undoing)) return stuck(Cause::Failed);
  Undone u = steps.Undo(j.entries);
  rec.leftAsFound = std::move(u.leftAsFound);
  if (!u.whole) {
    rec.changed = u.changed;
    return stuck(u.cause, u.error);
  }
  rec.kind = RecoveredRestore::Kind::Undone;
  steps.Remove();
  return rec;
}

// What a start does with one aside folder, or what is left of one done:
// nothing for what is no real folder or is another user's (`others`
// tells), nothing told for what is left of one done.
std::optional<RecoveredRestore> Settle(const std::string& dir, const std::string& aside, bool* others) {
  // Only a real folder of this user's: another user's restore is his
  // agent's to finish, and a link leads out of the folder.
  const posix_io::StatResult st = posix_io::Lstat(aside);
  // One that cannot be looked at may be pending: it is left as it is.
  if (!st && st.err != ENOENT) {
    RecoveredRestore rec;
    rec.aside = aside;
    rec.kind = RecoveredRestore::Kind::Stuck;
    rec.cause = Cause::Unreadable;
    rec.error = st.err;
    return rec;
  }
  if (!st || !S_ISDIR(st.st.st_mode)) return std::nullopt;
  const bool done = fs::path(aside).filename().string().rfind(kDonePrefix, 0) == 0;
  if (st.st.st_uid != ::geteuid()) {
    if (others && !done) *others = true;
    return std::nullopt;
  }
  // What is left of one done: its restore was whole, and said so.
  if (done) {
    Steps::Discard(dir, aside);
    return std::nullopt;
  }
  return RecoverOne(dir, aside);
}

}  // namespace

PlaceResult PlaceRestoredFiles(const std::string& dir, const std::string& aside,
                               const std::vector<RestoredFile>& files, const PrepareFile& prepare) {
  PlaceResult r;
  const Steps steps(dir, aside);
  auto fail = [&](const std::string& name, int error = 0) {
    r.outcome = PlaceResult::Outcome::NotPlaced;
    r.notPlaced = name;
    r.journalFailed = name.empty();
    r.error = error;
    r.placed = 0;
    std::error_code ec;
    fs::remove_all(aside, ec);
    return r;
  };
  const auto unreadable = [&](int error) {
    fail("", error);
    r.outcome = PlaceResult::Outcome::Unreadable;
    r.journalFailed = false;
    return r;
  };
  const RestoreMark mark(dir);
  if (!mark.held() && mark.error() != 0) return unreadable(mark.error());
  if (!mark.held()) {
    fail("");
    r.outcome = PlaceResult::Outcome::Busy;
    return r;
  }
  // An earlier restore cut short names the same files by their bytes: it
  // is made whole first, or this one would be taken for its own (the same
  // backup holds the same bytes) and put back at the next start.  A folder
  // that cannot be listed may hold one.
  const std::optional<std::vector<std::string>> asides = AsideFolders(dir);
  if (!asides) return unreadable(errno);
  const posix_io::StatResult own = posix_io::Lstat(aside);
  for (const std::string& other : *asides) {
    if (const posix_io::StatResult st = posix_io::Lstat(other);
        other == aside || (own && st && st.st.st_dev == own.st.st_dev && st.st.st_ino == own.st.st_ino))
      continue;
    bool others = false;
    const std::optional<RecoveredRestore> settled = Settle(dir, other, &others);
    if (others || (settled && settled->kind == RecoveredRestore::Kind::Stuck)) {
      fail("");
      r.outcome = PlaceResult::Outcome::Pending;
      r.journalFailed = false;
      r.pending = other;
      r.pendingOthers = others;
      return r;
    }
  }

  // What goes where, and the bytes each place holds before and after,
  // before anything moves.  The folder is listed once for all the names,
  // as many as they are.
  Journal journal;
  std::vector<std::string> names;
  TargetNames targets(dir);
  std::unordered_set<std::string> taken;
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
    if (!OneComponent(name)) return fail(name);
    Entry e;
    e.target = targets.Of(name);
    // Two files of the list on one place: which one belongs there is
    // unknown.
    if (!taken.insert(e.target).second || files[i].unpacked.rfind(asideRoot, 0) != 0 ||
        !UnpackedPlace(files[i].unpacked.substr(asideRoot.size())))
      return fail(name);
    e.unpacked = files[i].unpacked.substr(asideRoot.size());
    const std::string target = steps.Target(e);
    if (prepare && !prepare(target, files[i].unpacked)) return fail(name);
    if (::chmod(files[i].unpacked.c_str(), 0644) != 0) return fail(name, errno);
    e.now = Identity(files[i].unpacked);
    if (e.now.empty() || e.now == kNothing) return fail(name, errno);
    e.was = Identity(target);
    if (e.was.empty()) return fail(name, errno);
    if (e.was != kNothing) {
      // A folder of that name cannot give way to a file.
      if (e.was == "o" + std::to_string(S_IFDIR)) return fail(name);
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
    r.journalFailed = false;
    return r;
  }
  // The unpacked files on disk before the journal says they may move.
  ::mkdir(ospath::JoinNative(aside, kKeptSub).c_str(), 0700);
  if (const UniqueFd fd(::open(aside.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      !fd || ::syncfs(fd.get()) != 0)
    return fail("", errno);
  if (!Step(PlaceStep::WritingJournal)) return fail("");
  if (!WriteJournal(aside, journal)) return fail("", errno);

  // Every replaced file aside, then each unpacked one into its place.
  size_t failed = journal.entries.size();
  for (size_t i = 0; i < journal.entries.size() && failed == journal.entries.size(); ++i) {
    pacer.Tick();
    if (!steps.Keep(journal.entries[i])) {
      failed = i;
      r.error = errno;
    }
  }
  if (failed == journal.entries.size()) {
    SyncFolder(ospath::JoinNative(aside, kKeptSub));
    if (!Step(PlaceStep::KeptAside)) failed = 0;
  }
  for (size_t i = 0; i < journal.entries.size() && failed == journal.entries.size(); ++i) {
    pacer.Tick();
    if (!Step(PlaceStep::Moving, i)) {
      failed = i;
    } else if (!steps.Move(journal.entries[i])) {
      failed = i;
      r.error = errno;
    }
  }
  SyncFolder(dir);
  if (failed == journal.entries.size() && !Step(PlaceStep::AllPlaced)) failed = journal.entries.size() - 1;

  if (failed < journal.entries.size()) {
    // Even unrecorded, putting back leads only back: a file put back is no
    // longer waiting to be placed.
    AppendToJournal(aside, journal);
    r.outcome = PlaceResult::Outcome::NotPlaced;
    r.notPlaced = names[failed];
    // What could not be put back stays aside for the next start.
    if (Step(PlaceStep::Undoing) && steps.Undo(journal.entries).whole) steps.Remove();
    return r;
  }
  steps.Remove();
  r.outcome = PlaceResult::Outcome::Placed;
  r.placed = journal.entries.size();
  return r;
}

std::vector<RecoveredRestore> RecoverRestores(const std::string& dir, std::chrono::milliseconds wait) {
  std::vector<RecoveredRestore> found;
  // A start without any aside folder, nearly every one, neither takes the
  // mark nor waits for it.
  // A folder that cannot be listed is left as it is: nothing in it is
  // acted on.
  if (const auto asides = AsideFolders(dir); !asides || asides->empty()) return found;
  const RestoreMark mark(dir, wait);
  if (!mark.held()) return found;
  // Listed again: a restore that held the mark meanwhile may have left one.
  for (const std::string& aside : AsideFolders(dir).value_or(std::vector<std::string>{}))
    if (std::optional<RecoveredRestore> rec = Settle(dir, aside, nullptr)) found.push_back(std::move(*rec));
  return found;
}

}  // namespace updates
