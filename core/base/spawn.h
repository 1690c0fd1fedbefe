#pragma once
// Starting a program without a shell.
#include <string>
#include <vector>

namespace shellfs {
// Starts a program by its absolute path with arguments, no shell between;
// with `wait` answers whether it ended with status 0, otherwise whether it
// started.  `pid`, when given, receives the child's id.  Its standard
// input and output are /dev/null.
bool Spawn(const std::string& program, const std::vector<std::string>& args, bool wait, int* pid = nullptr);
}  // namespace shellfs
