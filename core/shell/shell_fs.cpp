/*
 * Renames, moves and copies entries by native path, reporting failure as false with the cause in
 * errno. RenameInto first settles which existing entry a name means, then replaces it or hands
 * over to RenameNoReplace. CopyFile fills a temporary file beside the target and finishes with the
 * same two kinds of rename, so the target name appears only once the content is complete.
 */
#include "core/shell/shell_fs.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"

namespace shellfs {

// A trailing slash is not stripped here: "/a/b/" gives "/a/b", while "/a" gives "/".
std::string Parent(const std::string& native) {
  auto slash = native.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

std::string BaseName(const std::string& native) {
  // Trailing slashes go first, so "/a/b/" gives "b"; "/" alone gives an empty name.
  std::string s = native;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  auto slash = s.find_last_of('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

bool MakeFolders(const std::string& nativeDir) {
  if (nativeDir.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(nativeDir, ec);
  // The folder's presence decides, not the result of creating it, so one that already existed
  // counts as success.
  return std::filesystem::is_directory(nativeDir, ec);
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only these two errors mean the flag is not supported; any other is a real refusal and stays in
  // errno.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a hard link fails on an
  // existing target just as atomically.
  const posix_io::StatResult st = posix_io::Lstat(from);
  if (!st) return false;
  if (!S_ISDIR(st.st.st_mode) && ::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST || errno == EXDEV) return false;
  // Reached by folders, which are not hard linked, and by files whose link failed for another
  // reason: here the check and the rename are two separate steps.
  if (posix_io::Lstat(to)) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

std::pair<std::string, std::string_view> FolderAndName(std::string_view suitePath) {
  size_t cut = suitePath.find_last_of("\\/");
  // "A:name" lies in the drive's folder.
  if (cut == std::string_view::npos && suitePath.size() > 2 && suitePath[1] == ':') cut = 1;
  if (cut == std::string_view::npos) return {".", suitePath};
  // The separator stays with the folder: "C:\a\b.txt" gives the folder of "C:\a\" and the name
  // "b.txt". The name is a view into suitePath and lives only as long as that text.
  return {ospath::Native(suitePath.substr(0, cut + 1)), suitePath.substr(cut + 1)};
}

bool RenameInto(const std::string& from, const std::string& folder, std::string_view name, bool overwrite,
                std::string& landed) {
  landed.clear();
  if (from.empty() || folder.empty() || name.empty()) {
    errno = ENOENT;
    return false;
  }
  const posix_io::StatResult src = posix_io::Lstat(from);
  if (!src) {
    errno = src.err;
    return false;
  }
  const std::string asWritten = ospath::JoinNative(folder, win1252::ToUtf8(name));
  landed = ospath::FolderNames(folder).Native(name);
  if (landed.empty()) {
    landed = asWritten;
    errno = EEXIST;
    return false;
  }
  // Device and inode tell whether the name already reaches the source itself, which must not count
  // as a target in the way.
  if (const posix_io::StatResult dst = posix_io::Lstat(landed);
      dst && src.st.st_dev == dst.st.st_dev && src.st.st_ino == dst.st.st_ino) {
    // The entry itself, in another spelling: it takes the name as written.
    landed = asWritten;
    if (asWritten == from) return true;
    return ::rename(from.c_str(), asWritten.c_str()) == 0;
  }
  return overwrite ? ::rename(from.c_str(), landed.c_str()) == 0 : RenameNoReplace(from, landed);
}

bool CopyFile(const std::string& from, const std::string& to, bool overwrite,
              const std::function<bool(long long)>& progress, struct stat* made) {
  // Opened without waiting and never as a terminal: a FIFO or a device in
  // a folder being copied is refused below, not waited on or set going.
  posix_io::UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!in) return false;
  const posix_io::StatResult from_st = posix_io::Fstat(in.get());
  if (!from_st || !S_ISREG(from_st.st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  const struct stat& st = from_st.st;
  // A copy writes "." + name + ".part" + digits beside the target.
  std::string tmp = posix_io::TempBeside(to, ".part");
  // O_EXCL refuses a temporary name already taken, and mode 0600 keeps the content private until
  // the source's permission bits are set.
  posix_io::UniqueFd out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out) return false;  // errno is the open's: closing `in` keeps it
  bool ok = true;
  long long done = 0;
  static thread_local char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!posix_io::WriteAll(out.get(), buf, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
    done += n;
    // The total is cumulative, and an empty file never calls progress.
    if (progress && !progress(done)) {
      ok = false;
      errno = ECANCELED;
      break;
    }
  }
  // Saved before the closing and clean-up calls, which may change errno.
  int e = errno;
  in.reset();
  if (ok) {
    ::fchmod(out.get(), st.st_mode & 07777);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.get(), times);
    // The data is flushed before the rename, so the target name is not given to content still
    // unwritten.
    if (::fsync(out.get()) != 0) ok = false, e = errno;
    // Taken from the temporary file; a rename keeps device and inode, so they also identify the
    // copy under its final name.
    if (made && ok && ::fstat(out.get(), made) != 0) ok = false, e = errno;
  }
  // A failed close counts as a failed copy, but an earlier error keeps its place as the reported
  // one.
  if (!out.Close() && ok) ok = false, e = errno;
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
