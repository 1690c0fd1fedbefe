#include "core/files/os_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"

namespace osfile {
namespace {

// The folder part (with its final "/", or empty) and the name of a path.
std::pair<std::string, std::string> SplitPath(const std::string& native) {
  auto slash = native.rfind('/');
  if (slash == std::string::npos) return {"", native};
  return {native.substr(0, slash + 1), native.substr(slash + 1)};
}

// A save writes "." + name + ".tmp" + digits beside the file (a long name
// cut and hashed, so that the temporary name fits).
std::string TempPrefix(const std::string& base) { return posix_io::TempStem(base, ".tmp"); }

std::string TempName(const std::string& native) { return posix_io::TempBeside(native, ".tmp"); }

}  // namespace

// The links stay and the file they name gets the bytes.
std::string ReplacedFile(std::string native) {
  for (int hops = 0; hops < 40; ++hops) {
    const posix_io::StatResult st = posix_io::Lstat(native);
    if (!st || !S_ISLNK(st.st.st_mode)) return native;
    char buf[PATH_MAX];  // no link holds more
    const ssize_t n = ::readlink(native.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return native;  // gone meanwhile
    std::string target(buf, static_cast<size_t>(n));
    if (target[0] != '/') target = SplitPath(native).first + target;
    native = std::move(target);
  }
  errno = ELOOP;
  return {};
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class Lock { Taken, Busy, None };

// Takes a flock of the kind (LOCK_EX, LOCK_SH) on the open file, waiting
// for whoever holds one that excludes it up to `waitMs`.  Busy (errno
// EWOULDBLOCK) when the wait ran out; None where the file system has no
// locks.  flock locks go with their process, so only a holder that lives
// on stuck (stopped, say) makes the wait run out.  The wait polls, since a
// blocking flock cannot be bounded.
Lock LockWithin(int fd, int kind, int waitMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  std::chrono::microseconds pause(100);
  for (;;) {
    if (::flock(fd, kind | LOCK_NB) == 0) return Lock::Taken;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return Lock::None;
    if (Clock::now() >= deadline) {
      errno = EWOULDBLOCK;
      return Lock::Busy;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
}

// The open file is a regular file; otherwise false, errno EISDIR for a
// folder and EINVAL for anything else (a FIFO, a device, a socket).
bool IsRegular(int fd) {
  const posix_io::StatResult st = posix_io::Fstat(fd);
  if (!st) {
    errno = st.err;
    return false;
  }
  if (S_ISREG(st.st.st_mode)) return true;
  errno = S_ISDIR(st.st.st_mode) ? EISDIR : EINVAL;
  return false;
}

// An open that failed for what is no regular file gives ENXIO (a socket, a
// FIFO without a reader, a device without its unit): told as EINVAL, as
// when the open succeeds and the type refuses it.
int OpenErrno(int err) { return err == ENXIO ? EINVAL : err; }

// Opens for reading without blocking (a FIFO without a writer would hold
// the open up) and without taking a terminal as the controlling one; the
// type is checked on the open file.  O_NONBLOCK does nothing to a regular
// file's reads.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
// The same for appends (a FIFO without a reader fails the open at once).
constexpr int kAppendFlags = O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

}  // namespace

namespace detail {
posix_io::StatResult LstatAt(int folder, const std::string& name) {
  posix_io::StatResult r;
  r.ok = ::fstatat(folder, name.c_str(), &r.st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!r.ok) r.err = errno;
  return r;
}
}  // namespace detail

namespace {
using detail::LstatAt;

// Removes the temporary files that earlier saves of the file `base` in the
// open folder left behind.  Only names of our own form for this very file
// are looked at, and one that a running save still holds is left alone.
void RemoveLeftoverTemps(int folder, const std::string& base) {
  const std::string prefix = TempPrefix(base);
  std::vector<std::string> found;
  {
    posix_io::DirHandle d = posix_io::DirHandle::FromFd(
        posix_io::UniqueFd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!d) return;
    while (struct dirent* e = d.Next()) {
      const std::string name = e->d_name;
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
      if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
      found.push_back(name);
    }
  }
  for (const std::string& name : found) {
    posix_io::UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd) continue;
    const posix_io::StatResult held = posix_io::Fstat(fd.get());
    if (held && S_ISREG(held.st.st_mode) && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      const posix_io::StatResult now = LstatAt(folder, name);
      if (now && SameFile(held.st, now.st)) ::unlinkat(folder, name.c_str(), 0);
    }
  }
}

// Creates and locks a new temporary file for the save of the file `name`
// in the open folder, with at most the permission bits `mode`; none (errno
// set) when none could be made.  `tmp` receives its name in the folder.
posix_io::UniqueFd CreateTemp(int folder, const std::string& name, std::string& tmp, mode_t mode) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    tmp = TempName(name);
    posix_io::UniqueFd fd(::openat(folder, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!fd) {
      if (errno == EEXIST) continue;
      return {};
    }
    // A save holds a lock on its temporary file from its creation until it
    // has been renamed, so a temporary file that is not locked was left by a
    // save that never finished (killed, or the machine went down).  Where
    // the file system has no locks the save goes on unlocked; the clean-up
    // then cannot lock leftovers either and removes none.
    const Lock lock = LockWithin(fd.get(), LOCK_EX, kLockWaitMs);
    if (lock == Lock::None) return fd;
    if (lock == Lock::Busy) continue;  // a clean-up holds it to remove it
    // Another save's clean-up may have taken the new file for a leftover
    // between its creation and the lock.
    const posix_io::StatResult held = posix_io::Fstat(fd.get());
    const posix_io::StatResult now = held ? LstatAt(folder, tmp) : held;
    if (now && SameFile(held.st, now.st)) return fd;
  }
  errno = EEXIST;  // every name tried was taken
  return {};
}

// Gives the new file the owner and group of the one it replaces (or
// guards), and the permission bits `mode`, before any byte goes into it.
// Only root (or the owner) may give a file its owner; anyone else keeps
// the group where it belongs to it, and the new file is then the saver's.
// The bits go last, since a change of owner clears the set-id bits.
void KeepOwnerAndMode(int fd, const struct stat& old, mode_t mode) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  ::fchmod(fd, mode);
}

}  // namespace

namespace {

// Reads an open regular file whole, straight into the text, sized by fstat
// with one byte to spare: a file that gave all its size and then less than
// asked has ended, so the usual read is one call.  A read gives at most
// about 2 GiB at a time, so a larger file takes several; one that grew is
// read on in chunks to its end.  A file that reports no size (under /proc,
// on some network file systems) gives its bytes a piece at a time, and a
// short piece is no end there: it is read until a read gives nothing.  The
// text keeps its room, so a reader that passes one text for file after
// file reads into memory it has touched already; it is left empty when
// the read fails.
ReadStatus ReadOpen(int fd, const struct stat& st, std::string& content) {
  size_t have = 0;
  const bool sized = st.st_size > 0;
  const size_t size = static_cast<size_t>(sized ? st.st_size : 0);
  try {
    content.resize(size + 1);
    for (;;) {
      if (have == content.size()) content.resize(have + 65536);
      const size_t want = content.size() - have;
      ssize_t n = ::read(fd, content.data() + have, want);
      if (n < 0) {
        if (errno == EINTR) continue;
        content.clear();  // errno stays the read's
        return ReadStatus::Unreadable;
      }
      if (n == 0) break;
      have += static_cast<size_t>(n);
      if (sized && have >= size && static_cast<size_t>(n) < want) break;
    }
  } catch (const std::bad_alloc&) {
    content.clear();
    errno = ENOMEM;  // never a part of the file taken for the whole
    return ReadStatus::Unreadable;
  }
  content.resize(have);
  return ReadStatus::Ok;
}

// `afterAppends`: the read waits for a running append first (ReadRecords),
// with a shared lock against AppendRecord's exclusive one, so a record
// being appended is read whole or not at all.  The wait is bounded: past
// it (a writer that lives on stuck) the file is read as it stands, its part
// of a record then reading as torn, and `appendStuck` says so.
ReadStatus Finish(posix_io::UniqueFd fd, struct stat st, std::string& content, FileStamp* stamp,
                  bool afterAppends = false, bool* appendStuck = nullptr) {
  if (afterAppends) {
    const Lock lock = LockWithin(fd.get(), LOCK_SH, kAppendWaitMs);
    if (lock == Lock::Taken) {
      // The file as the append left it.
      if (const posix_io::StatResult now = posix_io::Fstat(fd.get())) st = now.st;
    } else if (lock == Lock::Busy && appendStuck) {
      *appendStuck = true;
    }
  }
  ReadStatus rs = ReadOpen(fd.get(), st, content);
  fd.reset();  // errno stays the failed read's
  if (rs == ReadStatus::Ok && stamp) {
    stamp->known = true;
    stamp->modified = st.st_mtime;
  }
  return rs;
}

// Unreadable, errno set to the failed call's (EISDIR for a folder, whose
// reading is refused before any read).
ReadStatus Unreadable(int err) {
  errno = err;
  return ReadStatus::Unreadable;
}

// The file opened without any look along its path, by its path as
// written.  None when that fails.
posix_io::UniqueFd OpenAsWritten(std::string_view suitePath, bool& mapped) {
  mapped = true;
  std::string native = ospath::NativeAsWritten(suitePath);
  if (native.empty()) {
    mapped = false;
    return {};
  }
  return posix_io::UniqueFd(::open(native.c_str(), kReadFlags));
}

// An open file, its status given, read whole when it is a regular file and
// refused otherwise.
ReadStatus ReadOpened(posix_io::UniqueFd fd, const posix_io::StatResult& st, std::string& content,
                      FileStamp* stamp, bool afterAppends = false, bool* appendStuck = nullptr) {
  if (!st) return Unreadable(st.err);
  if (!S_ISREG(st.st.st_mode)) return Unreadable(S_ISDIR(st.st.st_mode) ? EISDIR : EINVAL);
  return Finish(std::move(fd), st.st, content, stamp, afterAppends, appendStuck);
}

}  // namespace

ReadStatus ReadAt(int folderFd, const std::string& nativeName, std::string& content, FileStamp* stamp) {
  content.clear();
  if (stamp) *stamp = FileStamp{};
  posix_io::UniqueFd fd(::openat(folderFd, nativeName.c_str(), kReadFlags));
  if (!fd) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : Unreadable(OpenErrno(errno));
  const posix_io::StatResult st = posix_io::Fstat(fd.get());
  return ReadOpened(std::move(fd), st, content, stamp);
}

namespace {

// The read of a native path as it is spelt, missing told from unreadable.
ReadStatus ReadResolved(const std::string& native, std::string& content, FileStamp* stamp, bool afterAppends,
                        bool* appendStuck) {
  if (native.empty()) return ReadStatus::Missing;
  if (const posix_io::StatResult st = posix_io::Stat(native); !st) {
    return (st.err == ENOENT || st.err == ENOTDIR) ? ReadStatus::Missing : Unreadable(st.err);
  } else if (!S_ISREG(st.st.st_mode)) {
    return Unreadable(S_ISDIR(st.st.st_mode) ? EISDIR : EINVAL);
  }
  posix_io::UniqueFd fd(::open(native.c_str(), kReadFlags));
  if (!fd) return errno == ENOENT ? ReadStatus::Missing : Unreadable(OpenErrno(errno));
  const posix_io::StatResult st = posix_io::Fstat(fd.get());
  return ReadOpened(std::move(fd), st, content, stamp, afterAppends, appendStuck);
}

ReadStatus ReadWhole(std::string_view suitePath, std::string& content, FileStamp* stamp, bool afterAppends,
                     bool* appendStuck) {
  content.clear();
  if (stamp) *stamp = FileStamp{};
  if (appendStuck) *appendStuck = false;
  // The path as written first: it is what nearly every call names, and
  // opening it costs no look at each folder on the way.
  bool mapped = true;
  posix_io::UniqueFd fd = OpenAsWritten(suitePath, mapped);
  if (!mapped) return ReadStatus::Missing;
  if (fd) {
    const posix_io::StatResult st = posix_io::Fstat(fd.get());
    if (st && !S_ISDIR(st.st.st_mode))
      return ReadOpened(std::move(fd), st, content, stamp, afterAppends, appendStuck);
    fd.reset();
  } else if (errno == ENXIO) {
    return Unreadable(EINVAL);  // there as written, and no file (a socket)
  }
  // Missing as written (or not a plain read): resolve the components
  // without regard to case and tell missing from unreadable.
  return ReadResolved(ospath::Native(suitePath), content, stamp, afterAppends, appendStuck);
}

}  // namespace

ReadStatus ReadAll(std::string_view suitePath, std::string& content, FileStamp* stamp) {
  return ReadWhole(suitePath, content, stamp, false, nullptr);
}

namespace {

// The locks this process holds, so that a read or a save of a locked file
// by its native path goes through the lock's folder as the lock's own do.
std::mutex heldMutex;
std::vector<const FileLock*> held;

}  // namespace

namespace detail {

bool LockedPlace::StillReached() const {
  const auto reaches = [&](const std::string& dir, const std::string& lck) {
    if (dir.empty()) return false;
    const posix_io::StatResult f = posix_io::Stat(dir);
    const posix_io::StatResult l = f ? posix_io::Stat(lck) : f;
    return f && l && f.st.st_dev == folderDev && f.st.st_ino == folderIno && l.st.st_dev == lockDev &&
           l.st.st_ino == lockIno;
  };
  if (reaches(folder, lockFile) || (namedFolder != folder && reaches(namedFolder, namedLockFile)))
    return true;
  errno = ESTALE;
  return false;
}

}  // namespace detail

// Runs `use` on the lock of this process that holds `native`, under the
// list's mutex, and answers true; false when none does.  Of two (the
// first one's folder renamed, and the new folder's file locked by the
// same name), the one the path still reaches.
bool FileLock::WithHeld(const std::string& native, const std::function<void(const FileLock&)>& use) {
  std::lock_guard<std::mutex> guard(heldMutex);
  const FileLock* found = nullptr;
  for (const FileLock* lock : held) {
    if (lock->native_ != native) continue;
    if (!found || lock->place_.StillReached()) found = lock;
  }
  if (!found) return false;
  use(*found);
  return true;
}

ReadStatus ReadNative(const std::string& nativePath, std::string& content, FileStamp* stamp) {
  content.clear();
  if (stamp) *stamp = FileStamp{};
  ReadStatus rs = ReadStatus::Unreadable;
  if (FileLock::WithHeld(nativePath, [&](const FileLock& lock) { rs = lock.Read(content, stamp); }))
    return rs;
  return ReadResolved(nativePath, content, stamp, false, nullptr);
}

ReadStatus ReadRecords(std::string_view suitePath, std::string& content, FileStamp* stamp,
                       bool* appendStuck) {
  return ReadWhole(suitePath, content, stamp, true, appendStuck);
}

bool WriteAtomic(std::string_view suitePath, std::string_view content, mode_t newFileMode) {
  AtomicFile file;
  return file.Open(suitePath, newFileMode) && file.Write(content) && file.Commit();
}

AtomicFile::~AtomicFile() { Abort(); }

bool FilePlace::SameFileAs(const FilePlace& other) const {
  if (folderDev == other.folderDev && folderIno == other.folderIno && name == other.name) return true;
  return there && other.there && dev == other.dev && ino == other.ino;
}

namespace detail {

bool PlaceIn(int folder, const std::string& name, FilePlace& place, struct stat* seen) {
  place = FilePlace{};
  const posix_io::StatResult dir = posix_io::Fstat(folder);
  if (!dir) {
    errno = dir.err;
    return false;
  }
  place.folderDev = dir.st.st_dev;
  place.folderIno = dir.st.st_ino;
  place.name = name;
  const posix_io::StatResult st = LstatAt(folder, name);
  if (!st && st.err != ENOENT) {
    errno = st.err;
    return false;
  }
  place.there = st.ok;
  place.dev = st.st.st_dev;
  place.ino = st.st.st_ino;
  if (seen) *seen = st.st;
  return true;
}

}  // namespace detail

namespace {
using detail::PlaceIn;

bool PlaceInFolder(const std::string& dir, const std::string& name, FilePlace& place) {
  if (name.empty()) {
    errno = ENOENT;
    return false;
  }
  const posix_io::UniqueFd folder(::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return folder && PlaceIn(folder.get(), name, place);
}

}  // namespace

bool PlaceOfSave(const std::string& nativePath, FilePlace& place) {
  if (nativePath.empty()) {
    errno = ENOENT;
    return false;
  }
  const std::string native = ReplacedFile(nativePath);
  if (native.empty()) return false;
  const auto [dir, name] = SplitPath(native);
  return PlaceInFolder(dir, name, place);
}

bool PlaceOfEntry(const std::string& nativeFolder, const std::string& name, FilePlace& place) {
  if (nativeFolder.empty() || name.find('/') != std::string::npos) {
    errno = ENOENT;
    return false;
  }
  return PlaceInFolder(nativeFolder, name, place);
}

bool AtomicFile::Place(FilePlace& place) const {
  if (!fd_) {
    errno = EBADF;
    return false;
  }
  return PlaceIn(folder_.get(), name_, place);
}

bool WriteAtomicNative(const std::string& nativePath, std::string_view content, mode_t newFileMode) {
  AtomicFile file;
  return file.OpenNative(nativePath, newFileMode) && file.Write(content) && file.Commit();
}

bool AtomicFile::Open(std::string_view suitePath, mode_t newFileMode) {
  return OpenNative(ospath::Native(suitePath), newFileMode);
}

bool AtomicFile::OpenNative(const std::string& nativePath, mode_t newFileMode) {
  Abort();
  if (nativePath.empty()) {
    errno = ENOENT;
    return false;
  }
  // A file this process holds locked is saved in the folder the lock
  // opened, and only while its path still reaches the lock file.
  posix_io::UniqueFd lockedFolder;
  std::string lockedName;
  detail::LockedPlace place;
  if (FileLock::WithHeld(nativePath, [&](const FileLock& lock) {
        lockedFolder.reset(::fcntl(lock.folder_.get(), F_DUPFD_CLOEXEC, 0));
        lockedName = lock.name_;
        place = lock.place_;
      }))
    return OpenGuarded(std::move(lockedFolder), std::move(lockedName), std::move(place), newFileMode);
  std::string native = ReplacedFile(nativePath);
  if (native.empty()) return false;
  auto [dir, name] = SplitPath(native);
  if (name.empty()) {
    const posix_io::StatResult st = posix_io::Stat(native);
    errno = st && S_ISDIR(st.st.st_mode) ? EISDIR : ENOENT;
    return false;
  }
  posix_io::UniqueFd folder(::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return false;
  return OpenIn(std::move(folder), std::move(name), newFileMode);
}

// The save of a lock's file, in the folder the lock opened, while its path
// still reaches the lock file.
bool AtomicFile::OpenGuarded(posix_io::UniqueFd folder, std::string name, detail::LockedPlace place,
                             mode_t newFileMode) {
  if (!folder || !place.StillReached()) return false;
  guard_ = std::move(place);
  guarded_ = true;
  if (OpenIn(std::move(folder), std::move(name), newFileMode)) return true;
  guarded_ = false;
  return false;
}

// The save of the file `name` in the open folder: the temporary file is
// made there, and Commit renames it over the name there.
bool AtomicFile::OpenIn(posix_io::UniqueFd folder, std::string name, mode_t newFileMode) {
  posix_io::StatResult st;
  st.ok = ::fstatat(folder.get(), name.c_str(), &st.st, 0) == 0;
  if (st) {
    // Only a regular file is replaced: a plain file never takes the place
    // of a FIFO or a device.
    if (!S_ISREG(st.st.st_mode)) {
      errno = S_ISDIR(st.st.st_mode) ? EISDIR : EINVAL;
      return false;
    }
    // The rename needs only the folder; the file itself must be one the
    // saver may write, as an open for output would need (root may).
    if (::faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0) return false;
  }
  RemoveLeftoverTemps(folder.get(), name);
  std::string tmp;
  // Until it has the file's owner, group and mode, the temporary is for
  // its maker's eyes only: a descriptor that another user opened meanwhile
  // would read every byte written later.
  fd_ = CreateTemp(folder.get(), name, tmp, st ? st.st.st_mode & 0600 : newFileMode & 0666);
  if (!fd_) return false;
  if (st) KeepOwnerAndMode(fd_.get(), st.st, st.st.st_mode & 07777);
  folder_ = std::move(folder);
  name_ = std::move(name);
  temp_ = std::move(tmp);
  ok_ = true;
  err_ = 0;
  return true;
}

bool AtomicFile::Write(std::string_view data) {
  if (!fd_) return false;
  if (ok_ && !posix_io::WriteAll(fd_.get(), data)) {
    ok_ = false;
    err_ = errno;
  }
  if (!ok_) errno = err_;
  return ok_;
}

mode_t AtomicFile::Mode() const {
  const posix_io::StatResult st = fd_ ? posix_io::Fstat(fd_.get()) : posix_io::StatResult{};
  return st ? st.st.st_mode & 07777 : 0;
}

bool AtomicFile::SetMode(mode_t mode) {
  if (!fd_) {
    errno = EBADF;
    return false;
  }
  return ::fchmod(fd_.get(), mode & 07777) == 0;
}

bool AtomicFile::Commit() {
  if (!fd_) return false;
  bool ok = ok_;
  int err = err_;
  if (ok && ::fsync(fd_.get()) != 0) ok = false, err = errno;
  // A lock's file is replaced only while the lock still guards what its
  // path reaches: another program may hold the lock of the file there now.
  if (ok && guarded_ && !guard_.StillReached()) ok = false, err = errno;
  // The lock is held until the rename, so no clean-up takes the finished
  // temporary file for a leftover.
  if (ok && ::renameat(folder_.get(), temp_.c_str(), folder_.get(), name_.c_str()) != 0)
    ok = false, err = errno;
  if (!ok) ::unlinkat(folder_.get(), temp_.c_str(), 0);
  fd_.reset();  // what it could report was told by fsync already
  Forget();
  if (!ok) errno = err;  // the failed call's, not the clean-up's
  return ok;
}

void AtomicFile::Abort() {
  if (!fd_) return;
  posix_io::KeepErrno keep;                     // an abort follows a failure being reported
  ::unlinkat(folder_.get(), temp_.c_str(), 0);  // still locked: no clean-up is at it meanwhile
  fd_.reset();
  Forget();
}

void AtomicFile::Forget() {
  folder_.reset();
  name_.clear();
  temp_.clear();
  guarded_ = false;
}

bool CreateNew(std::string_view suitePath, std::string_view content, std::string_view tempsOf) {
  const std::string native = ospath::Native(suitePath);
  if (native.empty()) {
    errno = ENOENT;
    return false;
  }
  const auto [dir, name] = SplitPath(native);
  if (name.empty()) {
    errno = EISDIR;
    return false;
  }
  const posix_io::UniqueFd folder(::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return false;
  const posix_io::StatResult there = LstatAt(folder.get(), name);
  if (there || there.err != ENOENT) {
    errno = there ? EEXIST : there.err;
    return false;
  }
  std::string base = name;
  if (!tempsOf.empty()) {
    const std::string other = SplitPath(ospath::Native(tempsOf)).second;
    if (!other.empty()) base = other;
  }
  RemoveLeftoverTemps(folder.get(), base);
  std::string tmp;
  const posix_io::UniqueFd fd = CreateTemp(folder.get(), base, tmp, 0666);
  if (!fd) return false;
  // Removed with its lock still held, so no clean-up is at it meanwhile.
  const auto drop = [&] {
    posix_io::KeepErrno keep;
    ::unlinkat(folder.get(), tmp.c_str(), 0);
  };
  if (!posix_io::WriteAll(fd.get(), content) || ::fsync(fd.get()) != 0) {
    drop();
    return false;
  }
  // A link never replaces what holds its name (a link there is not
  // followed either).
  if (::linkat(folder.get(), tmp.c_str(), folder.get(), name.c_str(), 0) == 0) {
    drop();
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) {
    drop();
    return false;
  }
  const posix_io::UniqueFd taken(
      ::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!taken) {
    drop();
    return false;
  }
  if (::renameat(folder.get(), tmp.c_str(), folder.get(), name.c_str()) != 0) {
    posix_io::KeepErrno keep;
    ::unlinkat(folder.get(), name.c_str(), 0);  // the empty file this maker made
    drop();
    return false;
  }
  return true;
}

bool Append(std::string_view suitePath, std::string_view content) {
  std::string native = ospath::Native(suitePath);
  if (native.empty()) return false;
  posix_io::UniqueFd fd(::open(native.c_str(), O_WRONLY | kAppendFlags, 0666));
  if (!fd) {
    errno = OpenErrno(errno);
    return false;
  }
  if (!IsRegular(fd.get())) return false;
  bool ok = posix_io::WriteAll(fd.get(), content);
  if (!fd.Close()) ok = false;
  return ok;
}

namespace {

// The lock of one spelling of a name in an open folder, and the entry that
// holds that spelling under it.
struct SpellingHeld {
  posix_io::UniqueFd fd;  // locked; none where no lock is needed or can be made
  std::string holder;     // the folder's entry of the spelling: the name itself, another, or "" for none
  ~SpellingHeld() {
    posix_io::KeepErrno keep;
    if (fd) ::flock(fd.get(), LOCK_UN);
  }
};

enum class Spelling { Taken, Busy, Failed, Again };

// Takes the lock of the spelling of `name` in the open folder within
// `waitMs`, then finds the entry that holds that spelling (FolderNames::
// Holder): under the lock no other taker of it makes an entry of another
// spelling meanwhile, so two programs that spell a new file in two ways
// (another case, Windows-1252 bytes against UTF-8) make one file between
// them, and the second finds the first one's.  A name the suite text
// cannot spell is its own only spelling and needs no such lock.  Where this
// user may make no lock file (a folder he may not write, which takes no
// new entry of his either) the name goes on without one.  Busy (errno
// EWOULDBLOCK) when another program held it for all the wait; Again when
// the lock file was replaced between its open and its lock.
Spelling LockSpelling(int folder, const std::string& name, int waitMs, SpellingHeld& out);

// The length of the file up to and including its last terminator (0 when it
// holds none); -1 on a read error.
off_t EndOfLastRecord(int fd, off_t size, char terminator) {
  char chunk[65536];
  off_t end = size;
  while (end > 0) {
    const off_t start = end > static_cast<off_t>(sizeof chunk) ? end - static_cast<off_t>(sizeof chunk) : 0;
    const size_t want = static_cast<size_t>(end - start);
    size_t got = 0;
    while (got < want) {
      ssize_t n = ::pread(fd, chunk + got, want - got, start + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;
      got += static_cast<size_t>(n);
    }
    for (size_t i = want; i > 0; --i)
      if (chunk[i - 1] == terminator) return start + static_cast<off_t>(i);
    end = start;
  }
  return 0;
}

}  // namespace

bool AppendRecord(std::string_view suitePath, std::string_view record, char terminator) {
  std::string native = ospath::Native(suitePath);
  if (native.empty()) return false;
  // A file of records made new is made under the lock of its name's
  // spelling, so that two appenders that spell it in two ways append to
  // one file: the second finds the first one's.
  SpellingHeld spelling;
  if (const posix_io::StatResult st = posix_io::Lstat(native); !st && st.err == ENOENT) {
    const auto [dir, name] = SplitPath(native);
    const posix_io::UniqueFd folder(
        ::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return false;
    Spelling taken = Spelling::Again;
    for (int attempt = 0; attempt < 8 && taken == Spelling::Again; ++attempt)
      taken = LockSpelling(folder.get(), name, kLockWaitMs, spelling);
    if (taken != Spelling::Taken) {
      if (taken == Spelling::Again) errno = ESTALE;
      return false;
    }
    if (!spelling.holder.empty()) native = dir + spelling.holder;
  }
  posix_io::UniqueFd fd(::open(native.c_str(), O_RDWR | kAppendFlags, 0666));
  // A file that may be written but not read gets no look at its tail.
  const bool readable = fd.valid();
  if (!fd && errno == EACCES) fd.reset(::open(native.c_str(), O_WRONLY | kAppendFlags, 0666));
  if (!fd) {
    errno = OpenErrno(errno);
    return false;
  }
  if (!IsRegular(fd.get())) return false;
  // A reader or another appender that holds the file longer (stopped) makes
  // the append fail with nothing written.  Without locks on this file
  // system the tail is still checked.
  if (LockWithin(fd.get(), LOCK_EX, kLockWaitMs) == Lock::Busy) return false;
  const posix_io::StatResult st = posix_io::Fstat(fd.get());
  bool ok = st.ok;
  off_t start = ok ? st.st.st_size : 0;  // where this record begins
  if (ok && readable && start > 0) {
    const off_t keep = EndOfLastRecord(fd.get(), start, terminator);
    if (keep < 0) {
      ok = false;
    } else if (keep < start) {
      ok = ::ftruncate(fd.get(), keep) == 0;
      if (ok) start = keep;
    }
  }
  if (ok && !posix_io::WriteAll(fd.get(), record)) {
    // A record cut short (a full disk) would lie after the last record mark
    // until the next append: what of it went out is cut back at once.
    posix_io::KeepErrno keepErrno;
    ::ftruncate(fd.get(), start);
    ok = false;
  }
  if (!fd.Close()) ok = false;
  return ok;
}

bool Exists(std::string_view suitePath) {
  std::string native = ospath::Native(suitePath);
  return !native.empty() && posix_io::Stat(native);
}

bool IsDir(std::string_view suitePath) {
  std::string native = ospath::Native(suitePath);
  if (native.empty()) return false;
  const posix_io::StatResult st = posix_io::Stat(native);
  return st && S_ISDIR(st.st.st_mode);
}

bool Replaceable(std::string_view suitePath) { return ReplaceableNative(ospath::Native(suitePath)); }

bool ReplaceableNative(const std::string& nativePath) {
  std::string native = nativePath.empty() ? std::string() : ReplacedFile(nativePath);
  if (native.empty()) return false;
  const posix_io::StatResult file = posix_io::Stat(native);
  if (!file || !S_ISREG(file.st.st_mode)) return false;
  auto slash = native.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  // The effective ids decide, as they do for the write itself.
  if (::faccessat(AT_FDCWD, native.c_str(), W_OK, AT_EACCESS) != 0 ||
      ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return false;
  // In a sticky folder (a shared day folder of mode 1777) the rename over
  // the file is the file's owner's, the folder's owner's or root's to make,
  // whatever the file's mode.
  const posix_io::StatResult folder = posix_io::Stat(dir);
  if (!folder) return false;
  if (!(folder.st.st_mode & S_ISVTX)) return true;
  const uid_t me = ::geteuid();
  return me == 0 || me == file.st.st_uid || me == folder.st.st_uid;
}

namespace {

// Opens for reading or writing the regular file that `where` (an O_PATH
// descriptor, its type checked) holds, as this user may: for reading and
// writing, or else for reading, or else for writing.  Through the
// process's own descriptor folder, so that nothing put in its place
// meanwhile is opened; where that folder is not there, by its name again,
// and then only when the open file is the one checked (otherwise none,
// errno EAGAIN: the name is to be looked at again).
posix_io::UniqueFd Reopen(int folder, const std::string& name, int where) {
  const posix_io::StatResult checked = posix_io::Fstat(where);
  if (!checked) {
    errno = checked.err;
    return {};
  }
  const std::string self = "/proc/self/fd/" + std::to_string(where);
  constexpr int kFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  for (const int access : {O_RDWR, O_RDONLY, O_WRONLY}) {
    posix_io::UniqueFd fd(::open(self.c_str(), access | kFlags));
    if (!fd && errno == ENOENT) fd.reset(::openat(folder, name.c_str(), access | kFlags));
    if (fd) {
      const posix_io::StatResult st = posix_io::Fstat(fd.get());
      if (!st || !SameFile(st.st, checked.st)) {
        errno = EAGAIN;
        return {};
      }
      // Nothing reads or writes it, but a descriptor left non-blocking
      // would surprise whoever does.
      const int fl = ::fcntl(fd.get(), F_GETFL);
      if (fl >= 0 && (fl & O_NONBLOCK)) ::fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK);
      return fd;
    }
    if (errno != EACCES) return {};
  }
  return {};
}

// The companion file `lck` in the open folder that holds a lock of the
// file `guarded` there, made when missing.  flock takes a file open in any
// way, so one that this user may not write (another operator made it with
// the usual umask) is opened for reading, or else for writing.  A new one
// takes the owner, group and read and write bits of the file it guards, so
// that every user who may write that file may open it too.  Whatever is
// there is first opened for its type alone (O_PATH, which neither reads,
// writes nor waits: a serial line or a terminal is not acted on, a FIFO
// holds nothing up), and only a regular file is then opened for use;
// anything else (errno EINVAL, or EISDIR for a folder) fails the lock at
// once.
posix_io::UniqueFd OpenLockFile(int folder, const std::string& lck, const std::string& guarded) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    posix_io::UniqueFd where(::openat(folder, lck.c_str(), O_PATH | O_CLOEXEC));
    if (where) {
      if (!IsRegular(where.get())) return {};
      posix_io::UniqueFd fd = Reopen(folder, lck, where.get());
      if (fd || errno != EAGAIN) return fd;
      continue;  // replaced between the look and the open
    }
    if (errno != ENOENT) return {};
    posix_io::UniqueFd fd(::openat(folder, lck.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd) {
      posix_io::StatResult st;
      st.ok = ::fstatat(folder, guarded.c_str(), &st.st, 0) == 0;
      if (st) KeepOwnerAndMode(fd.get(), st.st, st.st.st_mode & 0666);
      return fd;
    }
    if (errno != EEXIST) return {};  // else another program made it meanwhile
  }
  return {};
}

// The lock file that every spelling of a name shares in its folder: "."
// and the spelling's upper-case text, ".lck" (".NUEÑO.INI.lck" for
// "Nueño.ini", "NUEÑO.INI" and "Nue\xF1o.ini" alike; a long one cut and
// hashed).  The lock of each name keeps its own "<name>.lck" as well, which
// other builds take.
std::string SpellingLockName(const std::string& name) {
  return posix_io::TempStem(win1252::ToUtf8(win1252::Upper(ospath::FromNative(name))), ".lck");
}

using Clock = std::chrono::steady_clock;

int Left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return std::max(0, static_cast<int>(left.count()));
}

Spelling LockSpelling(int folder, const std::string& name, int waitMs, SpellingHeld& out) {
  out.fd.reset();
  out.holder.clear();
  if (ospath::Spelled(name)) {
    const std::string lck = SpellingLockName(name);
    out.fd = OpenLockFile(folder, lck, name);
    if (!out.fd) {
      const int err = errno;
      const bool refused = err == EACCES || err == EPERM || err == EROFS;
      if (!refused || LstatAt(folder, lck)) {
        errno = err;
        return Spelling::Failed;
      }
    } else {
      const Lock lock = LockWithin(out.fd.get(), LOCK_EX, waitMs);
      if (lock == Lock::Busy) return Spelling::Busy;
      if (lock == Lock::None) return Spelling::Failed;
      const posix_io::StatResult held = posix_io::Fstat(out.fd.get());
      posix_io::StatResult now;
      now.ok = ::fstatat(folder, lck.c_str(), &now.st, 0) == 0;
      if (!held || !now || !SameFile(held.st, now.st)) return Spelling::Again;
    }
  }
  // The name itself where the folder holds it, with no listing; a look
  // that failed for anything but "no such file" (or a name too long to be
  // one, whose shorter bytes may be) tells nothing.
  if (const posix_io::StatResult st = LstatAt(folder, name); st) {
    out.holder = name;
  } else if (st.err != ENOENT && st.err != ENAMETOOLONG) {
    errno = st.err;
    return Spelling::Failed;
  } else {
    out.holder = ospath::FolderNames(folder).Holder(name);
  }
  return Spelling::Taken;
}

// The file in its folder as the folder is now, with no link on the way
// to it: a holder that reads and writes this path keeps to the file it
// locked even where a link to its folder is pointed elsewhere meanwhile.
// As it was given when the folder cannot be resolved (the lock file cannot
// be made there either).
std::string InRealFolder(std::string native) {
  const auto [folder, name] = SplitPath(native);
  char real[PATH_MAX];
  if (!::realpath(folder.empty() ? "." : folder.c_str(), real)) return native;
  std::string resolved(real);
  if (resolved.back() != '/') resolved += '/';
  return resolved + name;
}

}  // namespace

FileLock::FileLock(std::string_view path, int waitMs, PathForm form) {
  std::string native = form == PathForm::Native ? std::string(path) : ospath::Native(path);
  // Beside the file the saves replace, so that a link to it and the file
  // itself (or two links) share one lock.
  if (!native.empty()) native = ReplacedFile(std::move(native));
  if (native.empty()) return;
  std::string named = SplitPath(native).first;
  native = InRealFolder(std::move(native));
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const Try tried = TryAt(native, named, Left(deadline));
    if (tried == Try::Taken) return;
    {
      posix_io::KeepErrno keep;
      if (fd_) ::flock(fd_.get(), LOCK_UN);
      if (spelling_) ::flock(spelling_.get(), LOCK_UN);
      fd_.reset();
      spelling_.reset();
      folder_.reset();
    }
    if (tried == Try::Failed) return;
  }
  errno = ESTALE;  // the path kept leading elsewhere
}

// One try of the lock of the file `native` (a path with no link in its
// folder; `named`: its folder as the holder's path named it), within
// `waitMs`: first the lock of its name's spelling, under which the entry
// that holds that spelling is the file (a link of that spelling leads the
// try to the file it names: both paths change, Again); then the lock of
// that entry's name.  Taken when both are held and the path still reaches
// them; Again when the path led elsewhere meanwhile (errno ESTALE), for
// the caller to let go of what it took and try again.
FileLock::Try FileLock::TryAt(std::string& native, std::string& named, int waitMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  const auto [dir, given] = SplitPath(native);
  if (given.empty()) {
    errno = EISDIR;
    return Try::Failed;
  }
  folder_.reset(::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder_) return Try::Failed;
  SpellingHeld spelling;
  switch (LockSpelling(folder_.get(), given, Left(deadline), spelling)) {
    case Spelling::Taken:
      break;
    case Spelling::Busy:
      busy_ = true;
      return Try::Failed;
    case Spelling::Failed:
      return Try::Failed;
    case Spelling::Again:
      errno = ESTALE;
      return Try::Again;
  }
  spelling_ = std::move(spelling.fd);
  std::string name = given;
  if (!spelling.holder.empty() && spelling.holder != name) {
    const posix_io::StatResult held = LstatAt(folder_.get(), spelling.holder);
    if (held && S_ISLNK(held.st.st_mode)) {
      // A link of that spelling: the lock is that of the file it names.
      std::string end = ReplacedFile(dir + spelling.holder);
      if (end.empty()) return Try::Failed;
      named = SplitPath(end).first;
      native = InRealFolder(std::move(end));
      errno = ESTALE;
      return Try::Again;
    }
    name = spelling.holder;
  }
  // The lock lives on a companion file so that the atomic rename of the
  // data file does not drop it.
  fd_ = OpenLockFile(folder_.get(), name + ".lck", name);
  if (!fd_) return Try::Failed;
  const Lock lock = LockWithin(fd_.get(), LOCK_EX, Left(deadline));
  if (lock != Lock::Taken) {
    busy_ = lock == Lock::Busy;
    return Try::Failed;
  }
  const posix_io::StatResult f = posix_io::Fstat(folder_.get());
  const posix_io::StatResult l = posix_io::Fstat(fd_.get());
  detail::LockedPlace place;
  place.folder = dir.empty() ? "." : dir;
  place.lockFile = dir + name + ".lck";
  place.namedFolder = named.empty() ? "." : named;
  place.namedLockFile = named + name + ".lck";
  place.folderDev = f.st.st_dev;
  place.folderIno = f.st.st_ino;
  place.lockDev = l.st.st_dev;
  place.lockIno = l.st.st_ino;
  // The folder renamed (and another put in its place) or the lock file
  // replaced between the open and the lock: this lock guards what nobody
  // reaches by the path any more.
  if (!f || !l || !place.StillReached()) {
    errno = ESTALE;
    return Try::Again;
  }
  native_ = dir + name;
  name_ = name;
  place_ = std::move(place);
  std::lock_guard<std::mutex> guard(heldMutex);
  held.push_back(this);
  return Try::Taken;
}

ReadStatus FileLock::Read(std::string& content, FileStamp* stamp) const {
  content.clear();
  if (stamp) *stamp = FileStamp{};
  if (!fd_) {
    errno = ENOLCK;
    return ReadStatus::Unreadable;
  }
  if (!place_.StillReached()) return ReadStatus::Unreadable;
  return ReadAt(folder_.get(), name_, content, stamp);
}

bool FileLock::Save(std::string_view content, mode_t newFileMode) const {
  if (!fd_) {
    errno = ENOLCK;
    return false;
  }
  // This lock's folder, not whichever lock of the process holds the name.
  AtomicFile file;
  return file.OpenGuarded(posix_io::UniqueFd(::fcntl(folder_.get(), F_DUPFD_CLOEXEC, 0)), name_, place_,
                          newFileMode) &&
         file.Write(content) && file.Commit();
}

FileLock::~FileLock() {
  if (!fd_) return;
  {
    std::lock_guard<std::mutex> guard(heldMutex);
    std::erase(held, this);
  }
  ::flock(fd_.get(), LOCK_UN);  // the companion files close with fd_ and spelling_
  if (spelling_) ::flock(spelling_.get(), LOCK_UN);
}

}  // namespace osfile
