#include "suite_data/context_ids.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "suite_data/suite_config.h"

extern char** environ;

namespace ContextIDs {
namespace {

std::string& HelpFileSetting() {
  static std::string file;
  return file;
}

// xdg-open with the file as its only argument, no shell; reaped in the
// background so no zombie is left.
bool DesktopOpen(const std::string& suitePath) {
  std::string native = ospath::Native(suitePath);
  if (native.empty()) return false;
  char program[] = "xdg-open";
  std::string arg = native;
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> opener = DesktopOpen;
  return opener;
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

void InitHelp(long long windowHandle) {
  HelpWindowHandle = static_cast<int32_t>(windowHandle);
  std::string folder = ModOstrevo::ProgramFolder();
  std::string trimmed = Trimmed(folder);
  HelpFileSetting() = folder + (!trimmed.empty() && trimmed.back() == '\\' ? "" : "\\") + "Pellamar.HLP";
}

void QuitHelp() {}

std::string HelpFile() { return HelpFileSetting(); }

bool ShowHelp() {
  const std::string& file = HelpFileSetting();
  if (file.empty() || !osfile::Exists(file) || osfile::IsDir(file)) return false;
  return Opener() ? Opener()(file) : false;
}

void SetHelpOpener(std::function<bool(const std::string&)> opener) {
  Opener() = opener ? std::move(opener) : DesktopOpen;
}

}  // namespace ContextIDs
