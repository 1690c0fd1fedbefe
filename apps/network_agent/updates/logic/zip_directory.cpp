#include "apps/network_agent/updates/logic/zip_directory.h"

#include <algorithm>
#include <fstream>

namespace updates {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;       // end of central directory
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;  // its zip64 form
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;  // central directory entry
constexpr size_t kEndSize = 22;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kEntrySize = 46;
constexpr size_t kMaxComment = 0xFFFF;

std::uint64_t Le(const std::string& b, size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

bool ReadAt(std::ifstream& in, std::uint64_t at, std::uint64_t size, std::string& out) {
  out.assign(size, '\0');
  in.clear();
  in.seekg(static_cast<std::streamoff>(at));
  in.read(out.data(), static_cast<std::streamsize>(size));
  return static_cast<std::uint64_t>(in.gcount()) == size;
}

}  // namespace

std::optional<std::vector<ZipEntry>> ReadZipDirectory(const std::string& nativePath,
                                                      std::uint64_t maxDirectoryBytes) {
  std::ifstream in(nativePath, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (end < static_cast<std::streamoff>(kEndSize)) return std::nullopt;
  const auto fileSize = static_cast<std::uint64_t>(end);

  // The end record is the last one whose comment reaches the end of the
  // file exactly: a comment may hold the signature's bytes itself.
  const std::uint64_t tailSize = std::min<std::uint64_t>(fileSize, kEndSize + kMaxComment);
  std::string tail;
  if (!ReadAt(in, fileSize - tailSize, tailSize, tail)) return std::nullopt;
  size_t at = std::string::npos;
  for (size_t p = tail.size() - kEndSize + 1; p-- > 0;) {
    if (Le(tail, p, 4) == kEndSignature && p + kEndSize + Le(tail, p + 20, 2) == tail.size()) {
      at = p;
      break;
    }
  }
  if (at == std::string::npos) return std::nullopt;
  const std::uint64_t endAt = fileSize - tailSize + at;
  // Archives of more than one part are not read here.
  if (Le(tail, at + 4, 2) != 0 || Le(tail, at + 6, 2) != 0) return std::nullopt;
  std::uint64_t count = Le(tail, at + 10, 2);
  std::uint64_t dirSize = Le(tail, at + 12, 4);
  std::uint64_t dirAt = Le(tail, at + 16, 4);
  if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirAt == 0xFFFFFFFF) {
    std::string locator, end64;
    if (endAt < kZip64LocatorSize || !ReadAt(in, endAt - kZip64LocatorSize, kZip64LocatorSize, locator) ||
        Le(locator, 0, 4) != kZip64LocatorSignature)
      return std::nullopt;
    const std::uint64_t end64At = Le(locator, 8, 8);
    if (end64At > endAt || endAt - end64At < kZip64EndSize || !ReadAt(in, end64At, kZip64EndSize, end64) ||
        Le(end64, 0, 4) != kZip64EndSignature)
      return std::nullopt;
    count = Le(end64, 32, 8);
    dirSize = Le(end64, 40, 8);
    dirAt = Le(end64, 48, 8);
  }
  if (dirSize > maxDirectoryBytes || dirAt > endAt || dirSize > endAt - dirAt) return std::nullopt;
  // Every entry takes at least its fixed part.
  if (count > dirSize / kEntrySize) return std::nullopt;

  std::string dir;
  if (!ReadAt(in, dirAt, dirSize, dir)) return std::nullopt;
  std::vector<ZipEntry> entries;
  entries.reserve(static_cast<size_t>(count));
  size_t q = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (q + kEntrySize > dir.size() || Le(dir, q, 4) != kEntrySignature) return std::nullopt;
    const auto host = static_cast<unsigned>(Le(dir, q + 5, 1));
    const auto flags = Le(dir, q + 8, 2);
    const size_t nameSize = Le(dir, q + 28, 2);
    const size_t extraSize = Le(dir, q + 30, 2);
    const size_t commentSize = Le(dir, q + 32, 2);
    const auto mode = static_cast<std::uint32_t>(Le(dir, q + 38, 4) >> 16);
    if (q + kEntrySize + nameSize + extraSize + commentSize > dir.size()) return std::nullopt;
    ZipEntry e;
    e.name = dir.substr(q + kEntrySize, nameSize);
    e.encrypted = (flags & 1) != 0;
    // Unix (3) and macOS (19) keep the file's type in the high half of the
    // external attributes.
    e.link = (host == 3 || host == 19) && (mode & 0170000) == 0120000;
    entries.push_back(std::move(e));
    q += kEntrySize + nameSize + extraSize + commentSize;
  }
  return entries;
}

}  // namespace updates
