#pragma once
// Steps run in child processes that start at one moment (the end of a
// pipe that each one waits on), for tests of two programs at once: each
// child answers a text, and the test may end one of them meanwhile.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct ReleasedRun {
  std::string said;  // what the step answered (what it wrote before an end)
  int status = 0;    // as waitpid gives it
};

// Forks a child for each step, releases them together and waits for all.
// `meanwhile`, when given, runs in the test's process once they are
// released (to kill one, say), with the children's ids.  A child that
// could not be made answers nothing and has status -1.
inline std::vector<ReleasedRun> RunReleasedTogether(
    const std::vector<std::function<std::string()>>& steps,
    const std::function<void(const std::vector<pid_t>&)>& meanwhile = {}) {
  std::vector<ReleasedRun> out(steps.size());
  std::vector<pid_t> kids(steps.size(), -1);
  std::vector<int> answers(steps.size(), -1);
  int go[2];
  if (::pipe(go) != 0) {
    for (ReleasedRun& r : out) r.status = -1;
    return out;
  }
  for (size_t k = 0; k < steps.size(); ++k) {
    int answer[2];
    if (::pipe(answer) != 0) continue;
    kids[k] = ::fork();
    if (kids[k] == 0) {
      ::close(go[1]);
      ::close(answer[0]);
      char c;
      (void)!::read(go[0], &c, 1);  // the end of the pipe starts them all at once
      const std::string said = steps[k]();
      (void)!::write(answer[1], said.data(), said.size());
      ::_exit(0);
    }
    ::close(answer[1]);
    if (kids[k] < 0)
      ::close(answer[0]);
    else
      answers[k] = answer[0];
  }
  ::close(go[0]);
  ::close(go[1]);
  if (meanwhile) meanwhile(kids);
  for (size_t k = 0; k < steps.size(); ++k) {
    if (kids[k] < 0) {
      out[k].status = -1;
      continue;
    }
    char buf[256];
    ssize_t n;
    while ((n = ::read(answers[k], buf, sizeof buf)) > 0) out[k].said.append(buf, static_cast<size_t>(n));
    ::close(answers[k]);
    ::waitpid(kids[k], &out[k].status, 0);
  }
  return out;
}

}  // namespace testing_support
