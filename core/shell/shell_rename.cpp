#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"
#include "core/shell/shell_fs.h"

namespace {

// The last part of a suite path as written, in native form.
std::string LastPartAsWritten(std::string_view suitePath) {
  size_t cut = suitePath.find_last_of("\\/");
  return win1252::ToUtf8(cut == std::string_view::npos ? suitePath : suitePath.substr(cut + 1));
}

bool MoveOnce(std::string_view fromSuite, std::string_view toSuite, bool overwrite) {
  std::string from = ospath::Native(fromSuite);
  std::string to = ospath::Native(toSuite);
  if (from.empty() || to.empty()) return false;
  const posix_io::StatResult src = posix_io::Lstat(from);
  if (!src) return false;
  if (const posix_io::StatResult dst = posix_io::Lstat(to);
      dst && src.st.st_dev == dst.st.st_dev && src.st.st_ino == dst.st.st_ino) {
    // The new name differs only in case: the path resolved to the file
    // itself.  Give it the name as written.
    std::string parent = shellfs::Parent(to);
    std::string literal =
        (parent.empty() ? "" : (parent == "/" ? "/" : parent + "/")) + LastPartAsWritten(toSuite);
    if (literal == from) return true;
    return ::rename(from.c_str(), literal.c_str()) == 0;
  }
  bool ok = overwrite ? ::rename(from.c_str(), to.c_str()) == 0 : shellfs::RenameNoReplace(from, to);
  if (ok) return true;
  if (errno != EXDEV || !S_ISREG(src.st.st_mode)) return false;
  // Another file system: copy, then delete the original.
  if (!shellfs::CopyFile(from, to, overwrite)) return false;
  if (::unlink(from.c_str()) != 0) return false;  // the copy stays; nothing is lost
  return true;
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
