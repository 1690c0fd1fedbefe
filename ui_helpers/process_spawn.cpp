/*
 * Turns a command line into a running child process. The line is split into arguments, the program
 * name is resolved to an executable file on disk, and the child is started with posix_spawn. The
 * steps share no state and meet only through plain values: an empty path from ResolveProgram
 * becomes -1 in Spawn, and ReapLater ignores that -1, so a failure can be handed down the chain
 * unchecked. A child that has ended stays a zombie until somebody waits for it, which ReapLater
 * does on a thread of its own.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "ui_helpers/ui_process.h"

extern char** environ;

namespace ui {
namespace {

// Directories also carry the execute bit, so the regular-file test is what keeps a folder of the
// same name from matching.
bool IsExecutableFile(const std::string& p) {
  struct stat st {};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// "X.exe" may be "X.exe" or "X" here.
std::string WithExeVariants(const std::string& native) {
  std::error_code ec;
  if (IsExecutableFile(native)) return std::filesystem::absolute(native, ec).string();
  // The name must be longer than the suffix, so ".exe" alone is not cut down to an empty path.
  if (native.size() > 4 && win1252::EqualsNoCase(native.substr(native.size() - 4), ".exe")) {
    const std::string bare = native.substr(0, native.size() - 4);
    if (IsExecutableFile(bare)) return std::filesystem::absolute(bare, ec).string();
  }
  return "";
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& cl) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t n = cl.size();
  while (true) {
    while (i < n && (cl[i] == ' ' || cl[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || (cl[i] != ' ' && cl[i] != '\t'))) {
      if (cl[i] == '\\') {
        size_t b = 0;
        while (i < n && cl[i] == '\\') ++b, ++i;
        // Backslashes are special only before a quote: three and a quote give b = 3, so one
        // backslash and a literal quote. An even count leaves the quote unread, to open or close
        // quoting on the next pass.
        if (i < n && cl[i] == '"') {
          arg.append(b / 2, '\\');
          if (b % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(b, '\\');
        }
        continue;
      }
      if (cl[i] == '"') {
        if (quoted && i + 1 < n && cl[i + 1] == '"') {  // "" inside quotes is one quote
          arg += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += cl[i++];
    }
    // Pushed even when empty, so a bare pair of quotes still counts as an argument.
    out.push_back(arg);
  }
  return out;
}

std::string ResolveProgram(const std::string& program) {
  if (program.empty()) return "";
  // A name with a separator or a drive letter is taken as a path, and PATH is not searched for it.
  if (program.find('\\') != std::string::npos || program.find('/') != std::string::npos ||
      (program.size() > 1 && program[1] == ':'))
    return WithExeVariants(ospath::Native(program));
  if (std::string here = WithExeVariants(ospath::Native(".\\" + program)); !here.empty()) return here;
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  const std::string name = win1252::ToUtf8(program);
  size_t start = 0;
  // An empty piece, as after a trailing colon, is skipped rather than read as the current folder.
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string dir = p.substr(start, end - start);
    if (!dir.empty()) {
      if (std::string hit = WithExeVariants(dir + "/" + name); !hit.empty()) return hit;
    }
    start = end + 1;
  }
  return "";
}

pid_t Spawn(const std::string& nativeProgram, const std::vector<std::string>& args, const SpawnOptions& opt) {
  if (nativeProgram.empty()) return -1;
  std::vector<std::string> utf8;
  for (const auto& a : args) utf8.push_back(win1252::ToUtf8(a));
  if (utf8.empty()) utf8.push_back(nativeProgram);
  std::vector<char*> argv;
  // These pointers lead into the strings of utf8, which must not change or go away before
  // posix_spawn returns.
  for (auto& a : utf8) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (opt.stdinFd >= 0) posix_spawn_file_actions_adddup2(&fa, opt.stdinFd, 0);
  if (opt.stdoutFd >= 0) posix_spawn_file_actions_adddup2(&fa, opt.stdoutFd, 1);
  if (opt.stderrToNull) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  // The folder changes before the program is loaded, so a relative nativeProgram would be looked
  // up from workDir; ResolveProgram returns absolute paths.
  if (!opt.workDir.empty()) posix_spawn_file_actions_addchdir_np(&fa, opt.workDir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling whatever ours is.
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attr, &all);
  sigset_t none;
  // A blocked-signal mask survives exec, so the child is given an empty one.
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  // posix_spawn returns the error number itself instead of setting errno.
  const int rc = posix_spawn(&pid, nativeProgram.c_str(), &fa, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

void ReapLater(pid_t pid) {
  // waitpid reads 0 and negative values as groups of children and could collect the exit status of
  // another one.
  if (pid <= 0) return;
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace ui
