#pragma once
// Runs the independent reader (python3-xlrd) on a worksheet file and gives
// back what it printed (read_xls.py tells the form of each line).
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/base/posix_io.h"
#include "core/base/spawn.h"

// sparse: leave out the empty cells.
inline std::string ReadWithXlrd(const std::string& path, bool sparse = false) {
  const std::string script = std::string(OSTREVO_TEST_SUPPORT_DIR) + "/read_xls.py";
  posix_io::UniqueFd readEnd, writeEnd;
  if (!posix_io::MakePipe(readEnd, writeEnd)) return "pipe failed";
  std::vector<std::string> argv = {"python3", script, path};
  if (sparse) argv.push_back("sparse");
  spawner::Options options;
  options.out = options.err = spawner::FromFd(writeEnd.get());
  const pid_t pid = spawner::Start("/usr/bin/python3", argv, options);
  writeEnd.reset();
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(readEnd.get(), buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  readEnd.reset();
  // A reader that could not be started counts as one that ended with 127.
  const int status = pid < 0 ? 127 << 8 : spawner::Wait(pid);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "\nreader exit status " + std::to_string(status);
  return out;
}
