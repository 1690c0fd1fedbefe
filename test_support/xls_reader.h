#pragma once
// Runs the independent reader (python3-xlrd) on a worksheet file and gives
// back what it printed (read_xls.py tells the form of each line).
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// sparse: leave out the empty cells.
inline std::string ReadWithXlrd(const std::string& path, bool sparse = false) {
  const std::string script = std::string(OSTREVO_TEST_SUPPORT_DIR) + "/read_xls.py";
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execl("/usr/bin/python3", "python3", script.c_str(), path.c_str(), sparse ? "sparse" : nullptr,
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "\nreader exit status " + std::to_string(status);
  return out;
}
