#pragma once
// Our own stand-in for the zip tool that the update server delivers for
// Windows (pkzip25.exe with "-add -directories=relative" and "-extract
// -overwrite=all"): the system's zip makes the archive, and the restore
// reads and unpacks it itself (libarchive), so that no name of the archive
// ever reaches a tool's command line or the file system.  Paths are suite
// texts.  Each takes at most limitSeconds, blocking the caller as the
// tool's run did; a run past it is ended.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace updates {

// What a restore may unpack in all: far more than any configuration of the
// suite holds, far less than a disk.
inline constexpr std::uint64_t kRestoreLimitBytes = 64ull << 20;
// How many entries a restore's archive may hold, in the same spirit.
inline constexpr std::size_t kRestoreLimitFiles = 10000;

class ZipTool {
 public:
  // Every file of `folder` (not its sub-folders) whose name matches one of
  // the masks, without regard to case, into a new archive, stored under
  // their names.  False when nothing matched or zip failed.
  static bool Add(const std::string& archive, const std::string& folder,
                  const std::vector<std::string>& masks, int limitSeconds = 120);

  // The files of the archive that lie at its top and whose names match one
  // of the masks (without regard to case), over `folder`, each one whole
  // (written beside it and renamed over it) as an ordinary file (0644).
  // Each entry is known by the name the archive stores: UTF-8, or code
  // page 437 for a DOS or Windows tool's (DosNameText).  Every other entry
  // (a sub-folder, a file inside one, a link, another kind of file) is
  // left out and named in `refused`.  An archive holding a name that would
  // land outside the folder (absolute, a drive, ".."), a name with a
  // control character, two files that land on one (their names alike
  // without regard to case) or more than limitFiles entries is refused
  // before anything is written, and so is one whose files unpack (as they
  // really do, whatever sizes it declares) to more than limitBytes, one
  // file or all together.  Either every file takes its place or none does.
  // An earlier restore cut short in the folder is first finished or undone;
  // while one can be neither (or is another user's), nothing is restored.
  // False with a Spanish `message` when the archive is refused or cannot
  // be read, or the folder cannot take it (what failed is named, and why
  // where the system told); every name in it shows a control character as
  // "<01>".
  static bool Extract(const std::string& archive, const std::string& folder,
                      const std::vector<std::string>& masks, std::string& message,
                      std::vector<std::string>& refused, int limitSeconds = 120,
                      std::uint64_t limitBytes = kRestoreLimitBytes,
                      std::size_t limitFiles = kRestoreLimitFiles);
};

}  // namespace updates
