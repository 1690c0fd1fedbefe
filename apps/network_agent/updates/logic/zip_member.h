#pragma once
// The bytes of one entry of a zip archive, unpacked and checked against
// the sum the archive keeps, without any name of the archive reaching the
// file system: the caller writes them where it chooses.
#include <cstdint>
#include <functional>
#include <string_view>

#include "apps/network_agent/updates/logic/zip_directory.h"

namespace updates {

enum class MemberRead {
  kWhole,     // every byte went to `take`, and the sum matched
  kStopped,   // `take` answered false
  kNotAFile,  // the archive says the entry is a link or another kind of file
  kFailed,    // cut short, damaged, a method not known, or unreadable
};

// Unpacks `entry` (as ReadZipDirectory gave it) of the archive open at
// `fd` (`fileSize` bytes long), handing its bytes to `take` in pieces.
MemberRead ReadZipMember(int fd, std::uint64_t fileSize, const ZipEntry& entry,
                         const std::function<bool(std::string_view)>& take);

}  // namespace updates
