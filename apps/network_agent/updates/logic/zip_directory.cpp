#include "apps/network_agent/updates/logic/zip_directory.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/base/win1252.h"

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

// Code page 437 from 80 on, as code points.
constexpr char16_t kDosHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The systems of the "made by" field whose tools write names in the
// machine's DOS code page: MS-DOS and FAT (0), HPFS (6), NTFS (11), VFAT
// (14).
bool DosSystem(unsigned host) { return host == 0 || host == 6 || host == 11 || host == 14; }

std::uint64_t Le(const std::string& b, size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

bool ReadAt(int fd, std::uint64_t at, std::uint64_t size, std::string& out) {
  out.assign(size, '\0');
  for (std::uint64_t done = 0; done < size;) {
    const ssize_t n =
        ::pread(fd, out.data() + done, static_cast<size_t>(size - done), static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool IsControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

// Where an entry's local header begins: the record's own field, or, when
// that holds the zip64 mark, the zip64 extra field's value (after the
// sizes that are marked as well).
std::optional<std::uint64_t> LocalHeaderAt(const std::string& record, size_t nameSize, size_t extraSize) {
  const std::uint64_t at = Le(record, 42, 4);
  if (at != 0xFFFFFFFF) return at;
  size_t skip = (Le(record, 24, 4) == 0xFFFFFFFF ? 8 : 0) + (Le(record, 20, 4) == 0xFFFFFFFF ? 8 : 0);
  for (size_t p = kEntrySize + nameSize, end = p + extraSize; p + 4 <= end;) {
    const size_t size = Le(record, p + 2, 2);
    if (p + 4 + size > end) break;
    if (Le(record, p, 2) == 1) {
      if (skip + 8 > size) return std::nullopt;
      return Le(record, p + 4 + skip, 8);
    }
    p += 4 + size;
  }
  return std::nullopt;
}

}  // namespace

std::string DosNameText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    const int ansi = b < 0x80 ? b : win1252::FromCodePoint(kDosHigh[b - 0x80]);
    text += ansi < 0 ? '?' : static_cast<char>(ansi);
  }
  return text;
}

std::string EntryName(const ZipEntry& entry) {
  if (entry.dosName) return DosNameText(entry.name);
  // A tool of another system stores its name as its locale spells it: in
  // UTF-8 where it is that, else taken as the suite's own code page, so that
  // each byte stays a character of its own and no two names become one.
  return win1252::IsUtf8(entry.name) ? win1252::FromUtf8(entry.name) : entry.name;
}

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string EntryNativeName(const ZipEntry& entry) {
  if (entry.dosName) {
    std::string native;
    native.reserve(entry.name.size() * 2);
    for (const char c : entry.name) {
      const auto b = static_cast<unsigned char>(c);
      AppendUtf8(native, b < 0x80 ? char32_t{b} : kDosHigh[b - 0x80]);
    }
    return native;
  }
  return win1252::IsUtf8(entry.name) ? entry.name : win1252::ToUtf8(entry.name);
}

bool HasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return IsControl(c); });
}

std::string ShownName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(name.size());
  for (const char c : name) {
    if (IsControl(c)) {
      const auto b = static_cast<unsigned char>(c);
      shown += {'<', kHex[b >> 4], kHex[b & 15], '>'};
    } else {
      shown += c;
    }
  }
  return shown;
}

std::optional<std::vector<ZipEntry>> ReadZipDirectory(int fd, std::uint64_t fileSize,
                                                      std::uint64_t maxDirectoryBytes) {
  if (fileSize < kEndSize) return std::nullopt;

  // The end record is the last one whose comment reaches the end of the
  // file exactly: a comment may hold the signature's bytes itself.
  const std::uint64_t tailSize = std::min<std::uint64_t>(fileSize, kEndSize + kMaxComment);
  std::string tail;
  if (!ReadAt(fd, fileSize - tailSize, tailSize, tail)) return std::nullopt;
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
    if (endAt < kZip64LocatorSize || !ReadAt(fd, endAt - kZip64LocatorSize, kZip64LocatorSize, locator) ||
        Le(locator, 0, 4) != kZip64LocatorSignature)
      return std::nullopt;
    const std::uint64_t end64At = Le(locator, 8, 8);
    if (end64At > endAt || endAt - end64At < kZip64EndSize || !ReadAt(fd, end64At, kZip64EndSize, end64) ||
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
  if (!ReadAt(fd, dirAt, dirSize, dir)) return std::nullopt;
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
    e.dosName = (flags & 0x800) == 0 && DosSystem(host);  // 0x800: the name is UTF-8
    // Unix (3) and macOS (19) keep the file's type in the high half of the
    // external attributes.
    const bool unixHost = host == 3 || host == 19;
    const std::uint32_t type = mode & 0170000;
    e.link = unixHost && type == 0120000;
    e.special = unixHost && type != 0 && type != 0100000 && !e.link;
    const size_t recordSize = kEntrySize + nameSize + extraSize + commentSize;
    e.record = dir.substr(q, recordSize);
    const std::optional<std::uint64_t> localAt = LocalHeaderAt(e.record, nameSize, extraSize);
    if (!localAt || *localAt >= dirAt) return std::nullopt;
    e.localAt = *localAt;
    entries.push_back(std::move(e));
    q += recordSize;
  }
  return entries;
}

}  // namespace updates
