/*
 * Keeps the help file's path and the function that opens it in function-local statics. InitHelp
 * sets the path; ShowHelp checks that it names an existing file and passes it to the opener, by
 * default one that starts xdg-open. Before InitHelp the path is empty and ShowHelp returns false.
 */
#include "suite_data/context_ids.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "core/base/spawn.h"
#include "core/base/text_tools.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "suite_data/suite_config.h"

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
  spawner::Options options;
  options.searchPath = true;
  const pid_t pid = spawner::Start("xdg-open", {"xdg-open", native}, options);
  if (pid < 0) return false;
  spawner::ReapLater(pid);
  // True means only that xdg-open was started; its exit status is not reported.
  return true;
}

std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> opener = DesktopOpen;
  return opener;
}

}  // namespace

void InitHelp(long long windowHandle) {
  HelpWindowHandle = static_cast<int32_t>(windowHandle);
  std::string folder = ModOstrevo::ProgramFolder();
  std::string trimmed = tools::TrimBlanks(folder);
  // "C:\Suite" gives "C:\Suite\Pellamar.HLP"; a folder already ending in a backslash gets no
  // second one.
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
  // An empty function brings back DesktopOpen, so the stored opener is never left empty.
  Opener() = opener ? std::move(opener) : DesktopOpen;
}

}  // namespace ContextIDs
