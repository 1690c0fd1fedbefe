#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/datetime/adds_datetime.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"
#include "core/shell/shell_fs.h"

namespace {

bool MoveOnce(std::string_view fromSuite, std::string_view toSuite, bool overwrite) {
  const std::string from = ospath::Native(fromSuite);
  if (from.empty()) return false;
  const auto [folder, name] = shellfs::FolderAndName(toSuite);
  std::string to;
  if (shellfs::RenameInto(from, folder, name, overwrite, to)) return true;
  if (errno != EXDEV || to.empty()) return false;
  const posix_io::StatResult src = posix_io::Lstat(from);
  if (!src || !S_ISREG(src.st.st_mode)) return false;
  // Another file system: copy, then delete the original.
  struct stat made {};
  if (!shellfs::CopyFile(from, to, overwrite, {}, &made)) return false;
  if (::unlink(from.c_str()) == 0) return true;
  // The original keeps its name, so the new name goes again where the
  // copy took no file's place: else the next attempt, or the next call,
  // would find this copy in the way.  Only that very copy goes, and only
  // while the original is still there as the file copied: one gone
  // meanwhile (another program moved or deleted it) leaves the copy as
  // the only one.
  const posix_io::StatResult original = posix_io::Lstat(from);
  if (const posix_io::StatResult now = posix_io::Lstat(to);
      !overwrite && original && original.st.st_dev == src.st.st_dev && original.st.st_ino == src.st.st_ino &&
      now && now.st.st_dev == made.st_dev && now.st.st_ino == made.st_ino)
    ::unlink(to.c_str());
  return false;
}

}  // namespace

bool AddsShell::File_Renombrar(std::string_view FileNameWithPath, std::string_view NewFileNameWithPath,
                               bool OverwriteDestino) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    AddsDateTime::DateTime_PausaTimer(0.2);
    if (MoveOnce(FileNameWithPath, NewFileNameWithPath, OverwriteDestino)) return true;
    pump::ProcessEvents();
  }
  return false;
}
