#pragma once
// A child process with a mount namespace of its own, for what only another
// file system shows: a folder of the test's scratch folder gets a tmpfs of
// its own there (which keeps file times that ext4 cannot), seen by the
// child alone and gone with it.
#include <sched.h>
#include <sys/mount.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "test_support/child_run.h"

namespace testing_support {

// Runs `body` in a child (RunInChild) whose `tmpfsDir` (an existing folder)
// is a fresh tmpfs, and answers the text that `body` gave; a failure it
// throws comes back as "threw: " and its text, a child that did not end
// well as "ended: ".  Nothing when no mount namespace can be made here (a
// user without the right to make one): the caller skips.
inline std::optional<std::string> InChildWithTmpfs(const std::string& tmpfsDir,
                                                   const std::function<std::string()>& body) {
  static const std::string kNoNamespace = "\x01no mount namespace";
  const std::optional<std::string> out = RunInChild([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("ostrevo-test", tmpfsDir.c_str(), "tmpfs", 0, nullptr) != 0)
      return kNoNamespace;
    try {
      return body();
    } catch (const std::exception& e) {
      return std::string("threw: ") + e.what();
    }
  });
  if (!out) return std::string("ended: killed, or not within its limit");
  if (*out == kNoNamespace) return std::nullopt;
  return out;
}

}  // namespace testing_support
