#include "apps/network_agent/updates/logic/zip_member.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

namespace updates {
namespace {

size_t Le2(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<size_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

void PutLe(std::string& b, size_t at, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// What the library reads: the archive from the entry's local header on,
// followed by a directory of that one entry.  Whatever else the archive
// lists, and whatever names it gives, the library sees one entry only, so
// the bytes it unpacks are surely those of `entry`.
struct OneEntry {
  int fd;
  std::uint64_t at, size;  // the part of the real file
  std::string tail;        // the directory of one entry and its end record
  std::uint64_t pos = 0;
  char buffer[64 * 1024];

  std::uint64_t Total() const { return size + tail.size(); }

  static la_ssize_t Read(archive*, void* data, const void** out) {
    auto* s = static_cast<OneEntry*>(data);
    if (s->pos >= s->Total()) return 0;
    if (s->pos < s->size) {
      const auto want = static_cast<size_t>(std::min<std::uint64_t>(sizeof s->buffer, s->size - s->pos));
      ssize_t n;
      do n = ::pread(s->fd, s->buffer, want, static_cast<off_t>(s->at + s->pos));
      while (n < 0 && errno == EINTR);
      if (n <= 0) return ARCHIVE_FATAL;  // the file shrank or cannot be read
      s->pos += static_cast<std::uint64_t>(n);
      *out = s->buffer;
      return n;
    }
    const auto from = static_cast<size_t>(s->pos - s->size);
    *out = s->tail.data() + from;
    s->pos = s->Total();
    return static_cast<la_ssize_t>(s->tail.size() - from);
  }
  static la_int64_t Seek(archive*, void* data, la_int64_t offset, int whence) {
    auto* s = static_cast<OneEntry*>(data);
    const auto total = static_cast<la_int64_t>(s->Total());
    const la_int64_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? static_cast<la_int64_t>(s->pos)
                                                 : total;
    const la_int64_t to = base + offset;
    if (to < 0) return ARCHIVE_FATAL;
    s->pos = static_cast<std::uint64_t>(std::min(to, total));
    return static_cast<la_int64_t>(s->pos);
  }
  static la_int64_t Skip(archive*, void* data, la_int64_t request) {
    auto* s = static_cast<OneEntry*>(data);
    const la_int64_t n = std::min<la_int64_t>(request, static_cast<la_int64_t>(s->Total() - s->pos));
    if (n <= 0) return 0;
    s->pos += static_cast<std::uint64_t>(n);
    return n;
  }
};

struct Freer {
  void operator()(archive* a) const { archive_read_free(a); }
};

}  // namespace

MemberRead ReadZipMember(int fd, std::uint64_t fileSize, const ZipEntry& entry,
                         const std::function<bool(std::string_view)>& take) {
  constexpr size_t kRecordFixed = 46;
  if (entry.localAt >= fileSize || entry.record.size() < kRecordFixed) return MemberRead::kFailed;
  auto source = std::make_unique<OneEntry>();
  source->fd = fd;
  source->at = entry.localAt;
  source->size = fileSize - entry.localAt;
  // The plain end record counts offsets in 32 bits.
  if (source->size >= 0xFFFFFFFF) return MemberRead::kFailed;
  // The record without its comment, its local header where the part
  // begins.
  std::string record = entry.record;
  record.resize(record.size() - static_cast<size_t>(Le2(record, 32)));
  PutLe(record, 32, 0, 2);
  PutLe(record, 42, 0, 4);
  // The library takes the 20 bytes before an end record for a zip64
  // locator when they begin with its mark; a name or extra field ending in
  // one would send it elsewhere.
  if (record.size() >= 20 && record.compare(record.size() - 20, 4, "PK\x06\x07") == 0)
    return MemberRead::kFailed;
  std::string end(22, '\0');
  PutLe(end, 0, 0x06054b50, 4);
  PutLe(end, 8, 1, 2);
  PutLe(end, 10, 1, 2);
  PutLe(end, 12, record.size(), 4);
  PutLe(end, 16, source->size, 4);
  source->tail = record + end;

  std::unique_ptr<archive, Freer> a(archive_read_new());
  if (!a || archive_read_support_format_zip_seekable(a.get()) != ARCHIVE_OK) return MemberRead::kFailed;
  archive_read_set_read_callback(a.get(), &OneEntry::Read);
  archive_read_set_seek_callback(a.get(), &OneEntry::Seek);
  archive_read_set_skip_callback(a.get(), &OneEntry::Skip);
  archive_read_set_callback_data(a.get(), source.get());
  if (archive_read_open1(a.get()) != ARCHIVE_OK) return MemberRead::kFailed;
  archive_entry* e = nullptr;
  // A warning here is about a name the library could not turn into the
  // locale's: its names are not used.
  if (archive_read_next_header(a.get(), &e) < ARCHIVE_WARN) return MemberRead::kFailed;
  if (const auto type = archive_entry_filetype(e); type != 0 && type != AE_IFREG)
    return MemberRead::kNotAFile;
  char buffer[64 * 1024];
  for (;;) {
    const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
    if (n < 0) return MemberRead::kFailed;
    if (n == 0) return MemberRead::kWhole;
    if (!take(std::string_view(buffer, static_cast<size_t>(n)))) return MemberRead::kStopped;
  }
}

}  // namespace updates
