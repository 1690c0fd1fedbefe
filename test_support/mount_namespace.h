#pragma once
// A child process with a mount namespace of its own, for what only another
// file system shows: a folder of the test's scratch folder gets a tmpfs of
// its own there (which keeps file times that ext4 cannot), seen by the
// child alone and gone with it.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// Runs `body` in a forked child whose `tmpfsDir` (an existing folder) is a
// fresh tmpfs, and answers the text that `body` gave; a failure it throws
// comes back as "threw: " and its text, a child that dies as "ended: " and
// its wait status.  Nothing when no mount namespace can be made here (a
// user without the right to make one): the caller skips.
inline std::optional<std::string> InChildWithTmpfs(const std::string& tmpfsDir,
                                                   const std::function<std::string()>& body) {
  constexpr int kNoNamespace = 77;
  int fds[2];
  if (::pipe(fds) != 0) return "ended: no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "ended: no fork";
  if (pid == 0) {
    ::close(fds[0]);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("ostrevo-test", tmpfsDir.c_str(), "tmpfs", 0, nullptr) != 0)
      ::_exit(kNoNamespace);
    std::string out;
    try {
      out = body();
    } catch (const std::exception& e) {
      out = std::string("threw: ") + e.what();
    }
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) ::_exit(1);
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return "ended: not waited for";
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return out + "ended: " + std::to_string(status);
  return out;
}

}  // namespace testing_support
