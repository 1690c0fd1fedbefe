/*
 * Wraps descriptors, folder listings, writes and status calls so that a failure keeps the errno of
 * the call that caused it. Clean-up closes run under KeepErrno, and the status calls copy errno
 * into their result at once. Temporary names come in two steps: TempStem makes the fixed part,
 * then TempBeside adds the folder and the random digits.
 */
#include "core/base/posix_io.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <random>

namespace posix_io {

void UniqueFd::reset(int fd) noexcept {
  // Resetting to the descriptor already held must not close it, or the object would keep a dead
  // number.
  if (fd_ >= 0 && fd_ != fd) {
    KeepErrno keep;
    ::close(fd_);
  }
  fd_ = fd;
}

bool UniqueFd::Close() noexcept {
  if (fd_ < 0) return true;
  // Given up before the close, so that the destructor does not try a failed close again.
  const int fd = release();
  return ::close(fd) == 0;
}

DirHandle::DirHandle(const char* nativePath) noexcept : d_(::opendir(nativePath)) {}

DirHandle DirHandle::FromFd(UniqueFd fd) noexcept {
  DirHandle h;
  if (!fd) return h;
  // On failure `fd` still owns the descriptor and closes it on return, with the errno of fdopendir
  // kept.
  h.d_ = ::fdopendir(fd.get());
  if (h.d_) fd.release();  // the listing closes it now
  return h;
}

DirHandle::~DirHandle() {
  if (d_) {
    KeepErrno keep;
    ::closedir(d_);
  }
}

DirHandle& DirHandle::operator=(DirHandle&& o) noexcept {
  if (this != &o) {
    if (d_) {
      KeepErrno keep;
      ::closedir(d_);
    }
    d_ = o.d_;
    o.d_ = nullptr;
  }
  return *this;
}

bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd) noexcept {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd.reset(fds[0]);
  writeEnd.reset(fds[1]);
  return true;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, p + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

namespace {

void IgnoreTheSizeSignal(int) {}

}  // namespace

void FailWritesPastTheSizeLimit() noexcept {
  struct sigaction sa {};
  sa.sa_handler = IgnoreTheSizeSignal;
  ::sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGXFSZ, &sa, nullptr);
}

namespace {

StatResult Result(int rc, const struct stat& st) noexcept {
  StatResult r;
  r.ok = rc == 0;
  // A success reports 0, whatever errno held before the call.
  r.err = r.ok ? 0 : errno;
  if (r.ok) r.st = st;
  return r;
}

}  // namespace

StatResult Stat(const char* nativePath) noexcept {
  struct stat st;
  const int rc = ::stat(nativePath, &st);
  return Result(rc, st);
}

StatResult Lstat(const char* nativePath) noexcept {
  struct stat st;
  const int rc = ::lstat(nativePath, &st);
  return Result(rc, st);
}

StatResult Fstat(int fd) noexcept {
  struct stat st;
  const int rc = ::fstat(fd, &st);
  return Result(rc, st);
}

std::string TempStem(std::string_view nativeName, std::string_view infix) {
  // Room for the random digits TempBeside adds.
  constexpr size_t kDigits = 9;
  std::string stem = ".";
  // The 1 is the leading dot. With NAME_MAX at 255 and ".tmp", a name of up to 241 bytes stays
  // whole: 1 + 241 + 4 + 9 = 255.
  if (1 + nativeName.size() + infix.size() + kDigits <= NAME_MAX) {
    stem += nativeName;
  } else {
    // FNV-1a: the same on every build, so any program's clean-up finds the
    // temporaries of another.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char c : nativeName) hash = (hash ^ c) * 0x100000001b3ULL;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    // Takes off the dot, the "~" with its 16 hex digits, the infix and the random digits: for
    // ".tmp", 255 - 1 - 17 - 4 - 9 leaves 224 bytes of the name.
    size_t keep = NAME_MAX - 1 - (1 + 16) - infix.size() - kDigits;
    // Not inside a UTF-8 character, so the name still lists as text.
    while (keep > 0 && (static_cast<unsigned char>(nativeName[keep]) & 0xC0) == 0x80) --keep;
    stem.append(nativeName.substr(0, keep));
    stem += '~';
    stem += hex;
  }
  stem += infix;
  return stem;
}

std::string TempBeside(const std::string& nativeTarget, std::string_view infix) {
  // One generator for each thread, so that drawing needs no lock.
  thread_local std::mt19937_64 rng{std::random_device{}()};
  const size_t slash = nativeTarget.rfind('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  std::string out = nativeTarget.substr(0, nameAt);
  out += TempStem(std::string_view(nativeTarget).substr(nameAt), infix);
  out += std::to_string(rng() % 1000000000ULL);
  return out;
}

KeepErrno::KeepErrno() noexcept : saved_(errno) {}
KeepErrno::~KeepErrno() { errno = saved_; }

}  // namespace posix_io
