// Another copy of the running program, found through /proc.
#include "apps/network_agent/agent/other_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>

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
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    if (std::stol(name) == me) continue;
    struct stat st {};
    if (::stat(e.path().c_str(), &st) != 0 || st.st_uid != uid) continue;
    if (ExeOf(e.path().string()) == self) return true;
  }
  return false;
}
