/*
 * Reads, replaces, appends to and locks files through POSIX calls, after ospath::Native has turned
 * the suite's path into a native one. An empty native path counts as no file at all. Replacing
 * writes a temporary file beside the target and renames it over the target, so a reader sees the
 * old content or the new, not a mixture. FileLock holds an exclusive lock from its constructor to
 * its destructor.
 */
#include "core/os_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "core/os_path.h"

namespace osfile {
namespace {

// write may take fewer bytes than asked, so the loop goes on from done until all are out; a call
// interrupted by a signal is repeated.
bool WriteFd(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string TempName(const std::string& native) {
  static std::mt19937_64 rng{std::random_device{}()};
  auto slash = native.rfind('/');
  // The temporary file stays in the target's folder because rename cannot cross file systems:
  // "/a/b.ini" gives "/a/.b.ini.tmp" and up to nine digits.
  std::string dir = slash == std::string::npos ? "" : native.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? native : native.substr(slash + 1);
  return dir + "." + base + ".tmp" + std::to_string(rng() % 1000000000ULL);
}

}  // namespace

ReadStatus ReadAll(std::string_view suitePath, std::string& content) {
  content.clear();
  std::string native = ospath::Native(suitePath);
  if (native.empty()) return ReadStatus::Missing;
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) {
    // ENOTDIR means that a part of the path is no folder, so the file cannot exist. Other errors
    // leave its existence open and must not pass for Missing.
    return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Unreadable;
  }
  if (S_ISDIR(st.st_mode)) return ReadStatus::Unreadable;
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
  std::string buf;
  // The size is only a hint for the buffer; reading goes on to the end of the file even if it has
  // grown since.
  buf.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return ReadStatus::Unreadable;
    }
    if (n == 0) break;
    buf.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  content = std::move(buf);
  return ReadStatus::Ok;
}

bool WriteAtomic(std::string_view suitePath, std::string_view content) {
  std::string native = ospath::Native(suitePath);
  if (native.empty()) return false;
  struct stat st;
  bool existed = ::stat(native.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) return false;
  std::string tmp = TempName(native);
  // O_EXCL makes the open fail if the temporary name is already taken, so another writer's file is
  // not overwritten.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteFd(fd, content);
  // The rename brings in a new file, so the old one's permission bits are copied first; a 0600
  // file stays 0600.
  if (ok && existed) ::fchmod(fd, st.st_mode & 07777);
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete content.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), native.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool Append(std::string_view suitePath, std::string_view content) {
  std::string native = ospath::Native(suitePath);
  if (native.empty()) return false;
  int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteFd(fd, content);
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool Exists(std::string_view suitePath) {
  std::string native = ospath::Native(suitePath);
  struct stat st;
  return !native.empty() && ::stat(native.c_str(), &st) == 0;
}

bool IsDir(std::string_view suitePath) {
  std::string native = ospath::Native(suitePath);
  struct stat st;
  return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileLock::FileLock(std::string_view suitePath) {
  std::string native = ospath::Native(suitePath);
  if (native.empty()) return;
  // The lock lives on a companion file so that the atomic rename of the
  // data file does not drop it.
  native += ".lck";
  fd_ = ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return;
  // Waits until the lock is free. On an error other than an interruption fd_ becomes -1, so the
  // destructor leaves it alone.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

}  // namespace osfile
