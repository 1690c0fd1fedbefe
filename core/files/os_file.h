#pragma once
// Whole-file reads and writes on suite paths.  These tell "missing" from
// "could not read" and report whether a write reached the disk, so that a
// caller that writes back never saves over a file it failed to load.
#include <sys/types.h>

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/posix_io.h"

namespace osfile {

namespace detail {

// Where a held lock's file lies: the folder the lock opened and the lock
// file it locked, by their identities, and the native paths that reached
// them when the lock was taken: the folder with no link left on the way,
// and the folder as the holder's path named it (relative to the current
// folder, say).
struct LockedPlace {
  std::string folder, lockFile;
  std::string namedFolder, namedLockFile;
  dev_t folderDev = 0, lockDev = 0;
  ino_t folderIno = 0, lockIno = 0;
  // True while either path still reaches that folder and lock file; false
  // (errno ESTALE) when both lead elsewhere now (the folder was renamed and
  // another put in its place, or the lock file replaced).
  bool StillReached() const;
};

}  // namespace detail

enum class ReadStatus { Ok, Missing, Unreadable };

// The file's time of last change, as the read found it.
struct FileStamp {
  bool known = false;
  std::time_t modified = 0;
};

// Reads the whole file as bytes, to its end even where the file reports
// no size (files under /proc, some network file systems).  Missing: no
// such file (content empty).  Unreadable: it exists but could not be read
// (a folder, no permission, an I/O error, or anything that is not a
// regular file); content empty, errno set by the call that failed (EISDIR
// for a folder, EINVAL for a FIFO, a device or a socket, which are opened
// without blocking and refused at once).  `stamp`, when given, receives
// the time of the file read (unknown unless Ok).
ReadStatus ReadAll(std::string_view suitePath, std::string& content, FileStamp* stamp = nullptr);

// ReadAll of a native path exactly as it is spelt: no name on the way is
// matched again without regard to case, so a path that a resolution found
// (a lock's file) reads that file and no other of a similar name.  The
// file of a FileLock that this process holds (its native()) is read as
// FileLock::Read reads it.
ReadStatus ReadNative(const std::string& nativePath, std::string& content, FileStamp* stamp = nullptr);

// The longest a read of a record file waits for a running AppendRecord.  An
// append takes milliseconds; a writer stuck longer (its program stopped)
// is not waited for, and its part of a record then reads as torn.
constexpr int kAppendWaitMs = 2000;

// The longest an append, a save's temporary file or a FileLock waits for
// a lock that another program holds: a holder stuck longer (stopped) makes
// the step fail (errno EWOULDBLOCK) rather than hang.
constexpr int kLockWaitMs = 5000;

// ReadAll of a file of records that AppendRecord appends to: the read waits
// for an append that is running (a shared lock against its exclusive one,
// up to kAppendWaitMs), so a record being written is never read half.
// `appendStuck`, when given, tells whether the wait ran out: the file was
// then read as it stood, while another program held it to append.
ReadStatus ReadRecords(std::string_view suitePath, std::string& content, FileStamp* stamp = nullptr,
                       bool* appendStuck = nullptr);

// ReadAll of a name inside an open folder, with no look along any path:
// Ok, or the failure as the open or the read gave it.  For callers that
// fall back to ReadAll on anything but Ok.
ReadStatus ReadAt(int folderFd, const std::string& nativeName, std::string& content, FileStamp* stamp);

// Replaces the file with the bytes through a temporary file in the same
// folder and a rename, so a crash or a full disk never leaves half a file.
// The file's owner, group and permission bits are kept (the owner where
// the saver may give it: root, or the owner itself; otherwise the group
// where the saver belongs to it).  False when nothing was replaced, errno
// then set by the call that failed (not by the clean-up after it): among
// others, a file the saver may not write (EACCES, EPERM, EROFS) and
// anything that is not a regular file (EINVAL: a FIFO or a device is never
// replaced by a plain file).
// The temporary files that earlier saves of the same file left behind
// (killed before their rename) are removed first; one that a save still
// running holds is not.  A temporary never has more rights than the file
// it becomes: its maker's alone until it has the file's owner and mode.  A
// new file gets `newFileMode` (less the umask), so a private one (0600) is
// never readable by others on its way.
// A path that is a symbolic link (or a chain of them, relative ones read
// from their own folders) replaces the file at its end, the temporary
// beside that file, and the links stay.  A link that leads nowhere creates
// the file it names (in a folder that exists); a loop fails with ELOOP.
bool WriteAtomic(std::string_view suitePath, std::string_view content, mode_t newFileMode = 0666);
// WriteAtomic of a native path exactly as it is spelt (see ReadNative); a
// locked file of this process is saved as FileLock::Save saves it.
bool WriteAtomicNative(const std::string& nativePath, std::string_view content, mode_t newFileMode = 0666);

// Makes the file with the bytes only where nothing holds its name yet:
// a name held by anything (a file, a folder, a FIFO, a link, one that
// leads nowhere too) fails with EEXIST and is left as it is, so two makers
// of one name never both make it.  The bytes go to a temporary file
// beside it first, which becomes the file whole (a hard link of it) or
// not at all: a reader never finds the file half written.  Where the file
// system links no files, the name is taken by an exclusive create and the
// temporary renamed over it (a reader may then find it empty for that
// moment, never half).  The temporaries are named after `tempsOf` (a
// suite path in the same folder; the file's own when empty), and the ones
// that makers killed before their clean-up left are removed first: the
// makers of a series of numbered files give one name, so each finds the
// leftovers of the others.  False (errno set) when nothing was made.
bool CreateNew(std::string_view suitePath, std::string_view content, std::string_view tempsOf = {});

// The place of a file in the file system: the folder it lies in, by its
// identity, its name there, and the file there now (when there is one) by
// its identity.  Two places name one file when a save or a rename into
// one changes what the other reads: the same name in the same folder, or
// the same file (a hard link, or one name of a folder that takes no
// account of case) wherever it lies.
struct FilePlace {
  dev_t folderDev = 0;
  ino_t folderIno = 0;
  std::string name;
  bool there = false;
  dev_t dev = 0;
  ino_t ino = 0;
  bool SameFileAs(const FilePlace& other) const;
};
// Where a save of the native path puts its file (as WriteAtomicNative and
// AtomicFile::OpenNative reach it, after the links at its end; a link
// that leads nowhere names the file it would create).  False (errno set)
// when it cannot be told: a loop of links, a folder on the way that cannot
// be opened, or a look at the file that failed for any reason but "no
// such file".
bool PlaceOfSave(const std::string& nativePath, FilePlace& place);
// The place of the entry `name` of the folder itself, a link at it not
// followed: where a rename into the folder puts a file.  False (errno set)
// as for PlaceOfSave.
bool PlaceOfEntry(const std::string& nativeFolder, const std::string& name, FilePlace& place);

namespace detail {
// The place of `name` in the open folder, a link at it not followed; false
// (errno set) when the folder or the entry cannot be looked at, for any
// reason but "no such file".  `seen`, when given, receives the entry's
// status as that look gave it (when it is there).
bool PlaceIn(int folder, const std::string& name, FilePlace& place, struct stat* seen = nullptr);
// The entry's status in the open folder, a link at it not followed.
posix_io::StatResult LstatAt(int folder, const std::string& name);
}  // namespace detail

// A file replaced as WriteAtomic replaces it, its bytes given in pieces:
// they go to a temporary file in the same folder as they come, and Commit
// syncs it and renames it over the file.  Without Commit (a failure, or the
// object going away) the old file stays and the temporary is removed.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False (errno set) when the name maps nowhere, is a folder, or the
  // temporary file cannot be made.  `newFileMode` as for WriteAtomic.
  bool Open(std::string_view suitePath, mode_t newFileMode = 0666);
  // The same for a native path exactly as it is spelt (see ReadNative).
  // The temporary file is made and renamed in the folder as it was opened
  // here, so a folder renamed meanwhile gets the file it was opened for.
  bool OpenNative(const std::string& nativePath, mode_t newFileMode = 0666);
  // False once a write has failed (errno: that write's); the file is then
  // never committed.
  bool Write(std::string_view data);
  // The permission bits the file gets at Commit: the old file's, or a new
  // file's as the umask left them; 0 when not open.
  mode_t Mode() const;
  // Other permission bits for the file before Commit (a program's run
  // bits), so it is placed with them; false (errno set) when not open or
  // the change fails.
  bool SetMode(mode_t mode);
  // True when the file now holds every byte written; otherwise errno is the
  // failed write's, sync's or rename's (ESTALE: the file of a lock whose
  // path no longer reaches the file it locked, which is then left as it
  // was).
  bool Commit();
  void Abort();
  bool IsOpen() const { return fd_.valid(); }
  // The place of the file that Commit replaces (or creates); false (errno
  // set) when not open or the look at it failed.
  bool Place(FilePlace& place) const;

 private:
  friend class FileLock;
  bool OpenIn(posix_io::UniqueFd folder, std::string name, mode_t newFileMode);
  bool OpenGuarded(posix_io::UniqueFd folder, std::string name, detail::LockedPlace place,
                   mode_t newFileMode);
  void Forget();

  posix_io::UniqueFd fd_;
  bool ok_ = false;
  int err_ = 0;                // the errno of the write that failed
  posix_io::UniqueFd folder_;  // the file's folder as it was opened
  std::string name_, temp_;    // the file's and the temporary's names in it
  bool guarded_ = false;       // a lock's file: renamed only while it is reached
  detail::LockedPlace guard_;
};

// Appends the bytes, creating the file when missing.  Anything that is not
// a regular file is refused at once (EINVAL), as for ReadAll.
bool Append(std::string_view suitePath, std::string_view content);

// Appends one record of a file of records that each end in `terminator`.
// A file made new is made under the lock of its name's spelling, as for
// FileLock, so that two appenders that spell it in two ways append to one
// file.
// Whatever follows the file's last terminator (a record that an append
// killed half-way left torn) is cut off first, so the new record never
// glues onto it.  The check and the append hold a lock on the file, so
// appenders never cut each other's record, and ReadRecords never reads one
// half; the lock is waited for up to kLockWaitMs, and past it the append
// fails and writes nothing.  An append that fails (a full disk) cuts back
// what it wrote.  Anything that is not a regular file is refused (EINVAL).
bool AppendRecord(std::string_view suitePath, std::string_view record, char terminator);

// True when the suite path names an existing file or folder.
bool Exists(std::string_view suitePath);
bool IsDir(std::string_view suitePath);

// True when the suite path names an existing regular file that this
// process may write and replace: the file itself is writable and its
// folder (behind a link, the folder of the file it names) takes the
// temporary file of WriteAtomic and lets it be renamed over the file.
// False on a read-only file or mount, on a FIFO or a device, and in a
// sticky folder on a file whose owner is neither this process nor the
// folder's owner (unless it is root), whatever the file's mode.
bool Replaceable(std::string_view suitePath);
// Replaceable of a native path exactly as it is spelt (see ReadNative); ""
// names no file.
bool ReplaceableNative(const std::string& nativePath);

// The file that a save of a native path replaces: the file at the end of
// its symbolic links (each relative one read from the folder of the link
// that holds it), or the path itself where it is no link; a link that
// leads nowhere names the file to create.  "" (errno ELOOP) for a loop or
// a chain longer than the system follows.
std::string ReplacedFile(std::string nativePath);

// How a path is given: a suite text, resolved as every suite path is, or a
// native path taken exactly as it is spelt.
enum class PathForm { Suite, Native };

// Exclusive advisory lock for a file, held for the object's lifetime.  It
// is taken on a companion file "<name>.lck" beside the file that the path
// reaches after its symbolic links (as WriteAtomic finds it), because the
// atomic rename of the file itself would leave a lock on the old inode;
// so every program that reaches the file, through any link or folder,
// waits for the others.  One spelling names one file: before it, the lock
// of the name's spelling in that folder is taken (".NUEÑO.INI.lck", shared
// by "Nueño.ini", "NUEÑO.INI" and the Windows-1252 bytes "Nue\xF1o.ini"),
// and under it the file is the entry that already holds that spelling
// (ospath::FolderNames::Holder), so that two programs that spell a file
// not made yet in two ways wait for each other and both save one file,
// the second the first one's.  A native path is taken as spelt except
// for that: its last name, where the folder holds it only in another
// spelling, is that entry.  The wait lasts up to `waitMs` (0: the lock is
// tried once), kLockWaitMs unless told.  The companion file serves every
// user who may write the file: one this user may not write is opened for
// reading, and a new one gets the file's owner, group and read and write
// bits.  A companion that is no regular file (a FIFO, a device, a socket,
// a folder, or a link to one: planted, never made by a lock) is never
// opened for reading or writing (a serial line would act on the open, a
// FIFO would wait): its type is checked first, and the lock fails at once,
// not busy.
// The holder reads and writes the file in the folder that the lock opened,
// and only while the lock file it locked is still reached, where it was
// found or by the holder's path (a current folder renamed is still the
// holder's): a folder renamed meanwhile, and another put in its place
// (whose lock file another program may hold), fails the holder's read and
// save (errno ESTALE), so that two holders never both write one file, nor
// one the file of the other's lock.  A lock whose path changed so between the open of its
// lock file and the lock is taken again on what the path reaches now.
class FileLock {
 public:
  explicit FileLock(std::string_view path, int waitMs = kLockWaitMs, PathForm form = PathForm::Suite);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Only a locked holder may write the file: a caller that finds it not
  // locked fails its write, whatever the reason.
  bool locked() const { return fd_.valid(); }
  // Another program held the lock for all the wait.  (Not locked and not
  // busy: the companion file could not be opened or made, is no regular
  // file, or its file system has no locks.)
  bool busy() const { return busy_; }
  // The file the lock guards, as the path reached it when the lock was
  // taken, with no link left on the way: a native path, exactly as it was
  // resolved (empty unless locked).  The holder reads and writes this file
  // (Read, Save), not the path it was given: a link to the file or to a
  // folder on its way that is pointed elsewhere meanwhile leads to a file
  // that this lock does not guard, and the path as suite text again may
  // spell another folder (a name Windows-1252 cannot write, a "\" in it,
  // a name that differs only in case).
  const std::string& native() const { return native_; }
  // ReadNative and WriteAtomicNative of that file, in the folder the lock
  // opened; a lock not held reads nothing (Unreadable) and saves nothing
  // (false), errno ENOLCK; one whose path leads elsewhere now, ESTALE.
  ReadStatus Read(std::string& content, FileStamp* stamp = nullptr) const;
  bool Save(std::string_view content, mode_t newFileMode = 0666) const;

 private:
  friend class AtomicFile;
  friend ReadStatus ReadNative(const std::string&, std::string&, FileStamp*);
  enum class Try { Taken, Failed, Again };
  Try TryAt(std::string& native, std::string& named, int waitMs);
  static bool WithHeld(const std::string& native, const std::function<void(const FileLock&)>& use);

  posix_io::UniqueFd fd_;        // the lock file, locked
  posix_io::UniqueFd spelling_;  // the lock file of the name's spelling, locked (none where not needed)
  posix_io::UniqueFd folder_;    // the guarded file's folder
  bool busy_ = false;
  std::string native_, name_;
  detail::LockedPlace place_;
};

}  // namespace osfile
