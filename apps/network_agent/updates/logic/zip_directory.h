#pragma once
// The central directory of a zip archive: what a restore must know of each
// entry before anything is unpacked (its stored name, whether it is sealed
// with a password, whether it is a symbolic link or another kind of file,
// where its data lies), in the order the archive lists them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updates {

struct ZipEntry {
  std::string name;  // the bytes the archive stores
  // Stored without the UTF-8 flag by a DOS or Windows system: the name's
  // bytes are in code page 437 (DosNameText).
  bool dosName = false;
  bool encrypted = false;
  bool link = false;  // a symbolic link, as a Unix system stores one
  // A folder, FIFO, device or socket, as a Unix system stores one.
  bool special = false;
  std::uint64_t localAt = 0;  // where its local header begins
  std::string record;         // its central directory record, as stored
};

// A name in code page 437 as the suite's text; a character that
// Windows-1252 cannot hold becomes "?".
std::string DosNameText(std::string_view bytes);

// The suite's name of an entry: its stored bytes read as UTF-8 (as
// Windows-1252 where they are no UTF-8), or in code page 437 when a DOS or
// Windows system stored them.
std::string EntryName(const ZipEntry& entry);

// The name on disk of an entry (UTF-8): its stored bytes where they are
// UTF-8, each character of code page 437 where a DOS or Windows system
// stored them, each byte a character of the suite's code page otherwise.
// Unlike EntryName it never loses a character, so two entries that the
// suite's text spells alike ("????.ini") keep names of their own.
std::string EntryNativeName(const ZipEntry& entry);

// A name as the restore shows it: each control character (00 to 1F, 7F),
// which would otherwise not be seen or cut the name short, written as its
// number in angle brackets ("Conf<01>.ini").
bool HasControlCharacter(std::string_view name);
std::string ShownName(std::string_view name);

// The entries of the archive open at `fd` (`fileSize` bytes long), in
// order; an empty list for an archive without any.  No value when the file
// is no zip archive of one part, or its directory is cut short or larger
// than maxDirectoryBytes.
std::optional<std::vector<ZipEntry>> ReadZipDirectory(int fd, std::uint64_t fileSize,
                                                      std::uint64_t maxDirectoryBytes = 64ull << 20);

}  // namespace updates
