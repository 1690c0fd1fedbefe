#include "apps/network_agent/updates/restore_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "core/base/posix_io.h"
#include "core/base/text_tools.h"
#include "core/files/os_path.h"

namespace updates::journal {
namespace {

using posix_io::UniqueFd;

constexpr const char* kHeader = "Quorvin restauracion 3";
// The journal of the build before, without checksums: what a restore of
// this installation's left pending is read as it was written.
constexpr const char* kHeaderWithoutSums = "Quorvin restauracion 2";
constexpr const char* kEnd = "fin";
// The one decision appended to a journal: put back, never finish.
constexpr const char* kUndoing = "deshaciendo";
// No restore's journal comes near it: 10,000 names of at most a few
// hundred bytes.
constexpr off_t kJournalLimit = 64 << 20;

// FNV-1a, 64 bits: a sum that tells the bytes a restore expects from any
// others the file may hold.
struct Sum {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void Add(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ull;
  }
  std::string Hex() const {
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
  }
};

// Names may hold any byte but NUL: tabs, line ends and "%" are written as
// "%XX".
std::string Escape(const std::string& s) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : s) {
    if (c < 0x20 || c == '%' || c == 0x7F) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
std::optional<std::string> Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return std::nullopt;
    const auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int hi = digit(s[i + 1]), lo = digit(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// "<sub>/<one component>".
bool InSub(const std::string& s, const char* sub) {
  const std::string prefix = std::string(sub) + "/";
  return s.rfind(prefix, 0) == 0 && OneComponent(s.substr(prefix.size()));
}

// An identity as a journal may hold one.
bool IdentityText(const std::string& s) {
  return !s.empty() && s.find_first_of("\t\n") == std::string::npos &&
         (s == kNothing || s[0] == 'f' || s[0] == 'l' || s[0] == 'o');
}

std::string SumOf(std::string_view bytes) {
  Sum sum;
  sum.Add(bytes.data(), bytes.size());
  return sum.Hex();
}

// The decision to put back, as the journal's own format appends it: with
// the checksum of its bytes, or as the build before wrote it.
std::string UndoingLine(const Journal& j) {
  return j.withSums ? std::string(kUndoing) + "\t" + SumOf(kUndoing) : std::string(kUndoing);
}

}  // namespace

std::string Identity(const std::string& path) {
  const posix_io::StatResult st = posix_io::Lstat(path);
  if (!st) return errno == ENOENT ? kNothing : "";
  Sum sum;
  if (S_ISLNK(st.st.st_mode)) {
    std::string text(static_cast<size_t>(st.st.st_size) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<size_t>(n) >= text.size()) return "";
    sum.Add(text.data(), static_cast<size_t>(n));
    return "l" + std::to_string(n) + ":" + sum.Hex();
  }
  if (!S_ISREG(st.st.st_mode)) return "o" + std::to_string(st.st.st_mode & S_IFMT);
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return "";
  const posix_io::StatResult opened = posix_io::Fstat(fd.get());
  if (!opened || !S_ISREG(opened.st.st_mode)) return "";
  char buf[65536];
  std::uint64_t size = 0;
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "";
    if (n == 0) break;
    sum.Add(buf, static_cast<size_t>(n));
    size += static_cast<std::uint64_t>(n);
  }
  return "f" + std::to_string(size) + ":" + sum.Hex();
}

bool OneComponent(const std::string& s) {
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos &&
         s.find('\0') == std::string::npos;
}
// A path inside the aside folder where an unpacking may put a file: below
// it, never among the replaced files nor the journal.
bool UnpackedPlace(const std::string& s) {
  if (s.empty() || s.front() == '/' || s.rfind(std::string(kKeptSub) + "/", 0) == 0 || s == kJournal ||
      s == kJournalTemp)
    return false;
  size_t pos = 0;
  for (;;) {
    const size_t cut = s.find('/', pos);
    if (!OneComponent(s.substr(pos, cut == std::string::npos ? std::string::npos : cut - pos))) return false;
    if (cut == std::string::npos) return true;
    pos = cut + 1;
  }
}

bool SyncFolder(const std::string& dir) {
  const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd && ::fsync(fd.get()) == 0;
}

// The journal's plan on disk, whole or not at all: its temporary, synced,
// renamed over the last one, and the folder synced.  Its last line holds
// the number of files and the checksum of every byte before it.
bool WriteJournal(const std::string& aside, Journal& j) {
  std::string text = std::string(kHeader) + "\n";
  for (const Entry& e : j.entries)
    text += Escape(e.target) + "\t" + Escape(e.unpacked) + "\t" +
            (e.kept.empty() ? kNothing : Escape(e.kept)) + "\t" + e.now + "\t" + e.was + "\n";
  text += std::string(kEnd) + "\t" + std::to_string(j.entries.size()) + "\t" + SumOf(text) + "\n";
  if (j.undoing) text += UndoingLine(j) + "\n";
  const std::string temp = ospath::JoinNative(aside, kJournalTemp);
  ::unlink(temp.c_str());
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd || !posix_io::WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0 || !fd.Close()) {
    const posix_io::KeepErrno keep;
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), ospath::JoinNative(aside, kJournal).c_str()) != 0) {
    const posix_io::KeepErrno keep;
    ::unlink(temp.c_str());
    return false;
  }
  j.withSums = true;
  j.length = static_cast<off_t>(text.size());
  return SyncFolder(aside);
}

// A decision, on disk before it is acted on: one line written after the
// journal's whole bytes (what a cut left of a line before goes), synced.
// A cut while it is written leaves a line without its end, which the
// reader takes for one never written.
bool AppendToJournal(const std::string& aside, Journal& j) {
  const UniqueFd fd(::open(ospath::JoinNative(aside, kJournal).c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  const std::string line = UndoingLine(j) + "\n";
  if (!fd || ::ftruncate(fd.get(), j.length) != 0 || ::lseek(fd.get(), j.length, SEEK_SET) != j.length ||
      !posix_io::WriteAll(fd.get(), line) || ::fdatasync(fd.get()) != 0)
    return false;
  j.length += static_cast<off_t>(line.size());
  j.undoing = true;
  return true;
}

namespace {

// The journal's text as written, or nothing when it is not one whole
// journal of ours (its checksums hold, where it has them), with paths only
// where a restore puts them.
std::optional<Journal> Parse(std::string text) {
  Journal j;
  // A last line without its end was cut while it was appended.
  const size_t lastEnd = text.find_last_of('\n');
  j.length = lastEnd == std::string::npos ? 0 : static_cast<off_t>(lastEnd + 1);
  text.erase(lastEnd == std::string::npos ? 0 : lastEnd);
  const std::vector<std::string> lines = tools::Split(text, '\n');
  if (lines.size() < 2) return std::nullopt;
  if (lines[0] == kHeaderWithoutSums)
    j.withSums = false;
  else if (lines[0] != kHeader)
    return std::nullopt;
  size_t i = 1, planBytes = lines[0].size() + 1;
  for (; i < lines.size() && lines[i].rfind(std::string(kEnd) + "\t", 0) != 0; ++i) {
    planBytes += lines[i].size() + 1;
    const std::vector<std::string> f = tools::Split(lines[i], '\t');
    if (f.size() != 5) return std::nullopt;
    Entry e;
    const auto target = Unescape(f[0]), unpacked = Unescape(f[1]);
    const auto kept = f[2] == kNothing ? std::optional<std::string>("") : Unescape(f[2]);
    if (!target || !unpacked || !kept || !OneComponent(*target) || !UnpackedPlace(*unpacked) ||
        (!kept->empty() && !InSub(*kept, kKeptSub)) || !IdentityText(f[3]) || f[3] == kNothing ||
        !IdentityText(f[4]) || kept->empty() != (f[4] == kNothing))
      return std::nullopt;
    e.target = *target;
    e.unpacked = *unpacked;
    e.kept = *kept;
    e.now = f[3];
    e.was = f[4];
    j.entries.push_back(std::move(e));
  }
  std::string end = std::string(kEnd) + "\t" + std::to_string(j.entries.size());
  if (j.withSums) end += "\t" + SumOf(std::string_view(text).substr(0, planBytes));
  if (i >= lines.size() || lines[i] != end) return std::nullopt;
  for (++i; i < lines.size(); ++i) {
    if (lines[i] != UndoingLine(j)) return std::nullopt;
    j.undoing = true;
  }
  return j;
}

}  // namespace

JournalRead ReadJournal(const std::string& aside) {
  JournalRead read;
  const auto unreadable = [&](int error) {
    read.status = JournalRead::Status::Unreadable;
    read.error = error;
    return read;
  };
  const UniqueFd fd(
      ::open(ospath::JoinNative(aside, kJournal).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // Only "no such file" is no journal; a link in its place is none of ours.
  if (!fd && errno == ENOENT) {
    read.status = JournalRead::Status::Missing;
    return read;
  }
  if (!fd && errno == ELOOP) return read;
  if (!fd) return unreadable(errno);
  const posix_io::StatResult st = posix_io::Fstat(fd.get());
  if (!st) return unreadable(st.err);
  if (!S_ISREG(st.st.st_mode) || st.st.st_size > kJournalLimit) return read;
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return unreadable(errno);
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > static_cast<size_t>(kJournalLimit)) return read;
  }
  const std::optional<Journal> journal = Parse(std::move(text));
  if (!journal) return read;
  read.status = JournalRead::Status::Ok;
  read.journal = *journal;
  return read;
}

}  // namespace updates::journal
