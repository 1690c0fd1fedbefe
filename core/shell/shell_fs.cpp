#include "core/shell/shell_fs.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

namespace shellfs {

std::string Parent(const std::string& native) {
  auto slash = native.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

std::string BaseName(const std::string& native) {
  std::string s = native;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  auto slash = s.find_last_of('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

bool MakeFolders(const std::string& nativeDir) {
  if (nativeDir.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(nativeDir, ec);
  return std::filesystem::is_directory(nativeDir, ec);
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a hard link fails on an
  // existing target just as atomically.
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) && ::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST || errno == EXDEV) return false;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string TempBeside(const std::string& target) {
  static std::mt19937_64 rng{std::random_device{}()};
  std::string dir = Parent(target);
  std::string prefix = dir.empty() ? "" : (dir == "/" ? "/" : dir + "/");
  return prefix + "." + BaseName(target) + ".part" + std::to_string(rng() % 1000000000ULL);
}

}  // namespace

bool CopyFile(const std::string& from, const std::string& to, bool overwrite,
              const std::function<bool(long long)>& progress) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    errno = EISDIR;
    return false;
  }
  std::string tmp = TempBeside(to);
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    int e = errno;
    ::close(in);
    errno = e;
    return false;
  }
  bool ok = true;
  long long done = 0;
  static thread_local char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!WriteAll(out, buf, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
    done += n;
    if (progress && !progress(done)) {
      ok = false;
      errno = ECANCELED;
      break;
    }
  }
  int e = errno;
  ::close(in);
  if (ok) {
    ::fchmod(out, st.st_mode & 07777);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    if (::fsync(out) != 0) ok = false;
  }
  if (::close(out) != 0) ok = false;
  if (ok) {
    ok = overwrite ? ::rename(tmp.c_str(), to.c_str()) == 0 : RenameNoReplace(tmp, to);
    e = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    errno = e;
  }
  return ok;
}

}  // namespace shellfs
