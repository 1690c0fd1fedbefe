// Another copy of the running program, found through /proc.
#include "apps/network_agent/agent/other_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/base/posix_io.h"
#include "ui_helpers/process/process.h"

namespace {

std::string ExeOf(const std::string& procDir) {
  std::error_code ec;
  const auto target = std::filesystem::read_symlink(procDir + "/exe", ec);
  return ec ? std::string() : target.string();
}

}  // namespace

bool OtherCopyOfThisProgram() {
  const std::string self = ExeOf("/proc/self");
  if (self.empty()) return false;
  const pid_t me = ::getpid();
  const uid_t uid = ::getuid();
  for (const int pid : ui::ProcessIds()) {
    if (pid == me) continue;
    const std::string dir = "/proc/" + std::to_string(pid);
    const posix_io::StatResult st = posix_io::Stat(dir);
    if (!st || st.st.st_uid != uid) continue;
    if (ExeOf(dir) == self) return true;
  }
  return false;
}
