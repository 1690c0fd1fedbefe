#pragma once
// What a path goes through as the system resolves it: every folder and
// every symbolic link on its way (each relative link read from the folder
// that holds it, an absolute one from the root) and the entry it ends at,
// each by its place (FilePlace).  A step over many files that must know
// whether a file it puts somewhere changes what one path reads (the
// suite's own settings, say) walks that path once and asks each place
// against the walk, instead of resolving the path again for each file.
#include <string>
#include <utility>
#include <vector>

#include "core/files/os_file.h"

namespace osfile {

class PathChain {
 public:
  // What a file renamed into a place does to what the path reads.
  enum class Role {
    None,     // nothing: the place is not on the path's way
    Reached,  // the file placed there is what the path then reads: the
              // entry it ends at (there or to be made, or another name of
              // that file), or a link followed as its last name
    Way,      // the path would no longer get through: a folder, or a link
              // followed as a folder, on its way
  };

  // Walks the native path as the system would to open it, never opening a
  // file (a FIFO or a device on the way is only looked at).  False (errno
  // set) when a look on the way failed for any reason but "no such file"
  // (no permission to search a folder, an I/O error): what lies beyond it
  // is unknown.  A path that stops short is walked as far as it goes: at a
  // folder that is not there (open(): a step may still make it), at a file
  // where a folder should be, or in a loop of links (after as many links
  // as the system follows, each of them on its way).
  bool Walk(const std::string& nativePath);

  // The role of a place on the walk made last.  A place that is both a
  // folder on the way and the end is Way.
  Role RoleOf(const FilePlace& place) const;

  // Whether the walk stopped at a folder that is not there.
  bool open() const { return open_; }
  // Whether it reached an entry at its end (there or to be made).
  bool ended() const { return ended_; }

 private:
  std::vector<std::pair<FilePlace, Role>> places_;
  bool open_ = false;
  bool ended_ = false;
};

}  // namespace osfile
