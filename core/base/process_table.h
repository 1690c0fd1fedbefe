#pragma once
// The running processes as the system lists them (/proc): their ids, the
// executable each runs and the user it belongs to.  Another user's process
// tells its id and owner only; one that has ended tells nothing.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace processes {

// The ids of the running processes, in ascending order.
std::vector<int> Ids();

// A process's executable: the native path of its file, without the
// " (deleted)" that the system adds to it once the file is removed or
// replaced; `deleted` tells that.
struct Executable {
  std::string path;
  bool deleted = false;
  // The path as the system writes it, " (deleted)" included.
  std::string Link() const { return deleted ? path + " (deleted)" : path; }
  bool operator==(const Executable&) const = default;
};

// The executable of the process; none when it cannot be read (another
// user's process, one that has ended).
std::optional<Executable> ExecutableOf(int pid);

// The user the process belongs to (its real user id); none once it has
// ended.
std::optional<uid_t> OwnerOf(int pid);

}  // namespace processes
