#pragma once
// Descriptors, folders and file status on POSIX, with the rules every
// caller needs: a descriptor closed exactly once, writes that go on after a
// signal, and failures that carry the errno of the call that failed (not
// whatever a clean-up call left behind).
#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

namespace posix_io {

// Owns an open descriptor and closes it once, when it goes away.  A close
// interrupted by a signal is never retried: on Linux the descriptor is
// released anyway, and a retry could close one another thread just opened.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }
  explicit operator bool() const noexcept { return valid(); }
  // Gives the descriptor up without closing it.
  int release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor held (errno kept as it was) and takes `fd`.
  void reset(int fd = -1) noexcept;
  // Closes now, for callers that must know: false (errno set) when close
  // reported an error, e.g. a delayed write that never reached the disk.
  bool Close() noexcept;

 private:
  int fd_ = -1;
};

// Owns an open folder listing (opendir) and closes it when it goes away.
class DirHandle {
 public:
  DirHandle() = default;
  explicit DirHandle(const char* nativePath) noexcept;
  // A folder listing of an open descriptor (fdopendir), which it then owns.
  static DirHandle FromFd(UniqueFd fd) noexcept;
  ~DirHandle();
  DirHandle(DirHandle&& o) noexcept : d_(o.d_) { o.d_ = nullptr; }
  DirHandle& operator=(DirHandle&& o) noexcept;
  DirHandle(const DirHandle&) = delete;
  DirHandle& operator=(const DirHandle&) = delete;

  DIR* get() const noexcept { return d_; }
  explicit operator bool() const noexcept { return d_ != nullptr; }
  // The next entry, or nullptr at the end.
  struct dirent* Next() noexcept {
    return d_ ? ::readdir(d_) : nullptr;
  }

 private:
  DIR* d_ = nullptr;
};

// A pipe, both ends close-on-exec (a child gets an end only by an explicit
// duplication); false (errno set) when none could be made.
bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd) noexcept;

// Writes every byte, going on after partial writes and after a signal
// interrupts the write.  False (errno set by the failing write) otherwise.
bool WriteAll(int fd, const void* data, size_t size);
inline bool WriteAll(int fd, std::string_view data) { return WriteAll(fd, data.data(), data.size()); }

// From now on a write past the file-size limit (ulimit -f) fails with
// EFBIG like any other failed write, so the caller's message shows, instead
// of SIGXFSZ ending the process without a word.  The signal is caught by a
// handler that does nothing rather than ignored: a handler does not outlive
// an exec, so every program started from this one, by whatever means, gets
// the signal's default back, as it would from a shell.
void FailWritesPastTheSizeLimit() noexcept;

// The status of a file.  `err` is the errno of the failed call (0 when ok).
struct StatResult {
  bool ok = false;
  int err = 0;
  struct stat st {};
  explicit operator bool() const noexcept { return ok; }
};
StatResult Stat(const char* nativePath) noexcept;   // follows symbolic links
StatResult Lstat(const char* nativePath) noexcept;  // the link itself
StatResult Fstat(int fd) noexcept;
inline StatResult Stat(const std::string& p) noexcept { return Stat(p.c_str()); }
inline StatResult Lstat(const std::string& p) noexcept { return Lstat(p.c_str()); }

// A fresh name for a temporary file beside a native target:
// <folder>/<stem><up to 9 random digits>, the stem as TempStem makes it.
// Each kind of save keeps its own infix (".tmp", ".part"), since clean-ups
// look for exactly their form.
std::string TempBeside(const std::string& nativeTarget, std::string_view infix);

// What every temporary name of that target and infix begins with (before
// its digits): "." + name + infix.  Where that would leave no room for the
// digits within the longest name a folder takes (NAME_MAX), the name is cut
// and a hash of the whole name follows it ("~" and 16 hex digits), so the
// temporary fits whenever the name does and names no other file's.
std::string TempStem(std::string_view nativeName, std::string_view infix);

// Runs a clean-up step without letting it change errno: a failure that is
// being reported keeps the errno of the call that failed.
class KeepErrno {
 public:
  KeepErrno() noexcept;
  ~KeepErrno();
  KeepErrno(const KeepErrno&) = delete;
  KeepErrno& operator=(const KeepErrno&) = delete;

 private:
  int saved_;
};

}  // namespace posix_io
