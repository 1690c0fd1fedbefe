#pragma once
// Starting other programs: no shell between, the arguments given as they
// are, and a child that starts clean whatever this process did to its own
// signals (default handling for every signal, none blocked), so that a
// player or a helper started from a program that ignores or blocks a
// signal can still be stopped by it.
#include <sys/types.h>

#include <string>
#include <vector>

namespace spawner {

// Where one of the child's standard streams goes.
struct Stdio {
  enum Kind { Inherit, Null, Fd };
  Kind kind = Inherit;
  int fd = -1;  // for Fd: our descriptor, duplicated onto the child's stream
};
inline Stdio Inherit() { return {}; }
inline Stdio DevNull() { return {Stdio::Null, -1}; }
inline Stdio FromFd(int fd) { return {Stdio::Fd, fd}; }

struct Options {
  Stdio in, out, err;
  std::string workDir;      // native; empty: ours
  bool searchPath = false;  // a bare program name is looked for along PATH
};

// A child with no terminal input that keeps quiet: its three streams on /dev/null.
inline Options Quiet() {
  Options o;
  o.in = o.out = o.err = DevNull();
  return o;
}

// Starts the program (a native path, or a name along PATH with
// `searchPath`) with `argv`, its argv[0] included (the program when empty).
// The child's id, or -1 with errno set when it could not be started.
pid_t Start(const std::string& program, const std::vector<std::string>& argv, const Options& options = {});

// Waits for the child to end, going on after signals.  Its wait status,
// or -1 (errno set) when it cannot be waited for.
int Wait(pid_t pid);

// Starts the program and waits for it: true when it ended with status 0.
bool Run(const std::string& program, const std::vector<std::string>& argv, const Options& options = {});

// Collects the child's end in the background, so that a program nobody
// waits for leaves no zombie.
void ReapLater(pid_t pid);

}  // namespace spawner
