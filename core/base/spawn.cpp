/*
 * Starts programs through posix_spawn and collects their end through waitpid. Start turns the
 * Options into file actions and signal attributes, Run adds a wait and a test of the status, and
 * ReapLater waits on a detached thread. A child's end can be collected only once, so use either
 * Wait or ReapLater for it.
 */
#include "core/base/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace spawner {
namespace {

// Inherit adds no action, and neither does Fd with a negative descriptor: the child then keeps our
// stream.
void AddStream(posix_spawn_file_actions_t& fa, const Stdio& s, int target, int nullFlags) {
  if (s.kind == Stdio::Null) {
    ::posix_spawn_file_actions_addopen(&fa, target, "/dev/null", nullFlags, 0);
  } else if (s.kind == Stdio::Fd && s.fd >= 0) {
    ::posix_spawn_file_actions_adddup2(&fa, s.fd, target);
  }
}

}  // namespace

pid_t Start(const std::string& program, const std::vector<std::string>& argv, const Options& options) {
  if (program.empty()) {
    errno = ENOENT;
    return -1;
  }
  std::vector<std::string> args = argv;
  if (args.empty()) args.push_back(program);
  std::vector<char*> ptrs;
  ptrs.reserve(args.size() + 1);
  // These point into the strings of `args`, which must not change until the spawn call is done.
  for (auto& a : args) ptrs.push_back(a.data());
  ptrs.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  ::posix_spawn_file_actions_init(&fa);
  AddStream(fa, options.in, 0, O_RDONLY);
  AddStream(fa, options.out, 1, O_WRONLY);
  AddStream(fa, options.err, 2, O_WRONLY);
  if (!options.workDir.empty()) ::posix_spawn_file_actions_addchdir_np(&fa, options.workDir.c_str());
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  // The child starts with default signal handling and nothing blocked,
  // whatever ours is.
  sigset_t all;
  ::sigfillset(&all);
  ::posix_spawnattr_setsigdefault(&attr, &all);
  sigset_t none;
  ::sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int rc = options.searchPath ? ::posix_spawnp(&pid, program.c_str(), &fa, &attr, ptrs.data(), environ)
                                    : ::posix_spawn(&pid, program.c_str(), &fa, &attr, ptrs.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  ::posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    // The spawn calls return their error instead of setting errno. It is stored after the destroy
    // calls, so they cannot overwrite it.
    errno = rc;
    return -1;
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

bool Run(const std::string& program, const std::vector<std::string>& argv, const Options& options) {
  const pid_t pid = Start(program, argv, options);
  if (pid < 0) return false;
  const int status = Wait(pid);
  return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ReapLater(pid_t pid) {
  // waitpid takes 0 and negative ids as groups of children, so the -1 of a failed Start would
  // collect some other child.
  if (pid <= 0) return;
  std::thread([pid] { Wait(pid); }).detach();
}

}  // namespace spawner
