/*
 * Builds and parses the text of desktop entries and moves files to the user's trash folder. A
 * command passes through two layers of escaping: ExecArgument quotes each argument, then
 * KeyFileValue escapes the joined line for the key file. Reading goes the other way, KeyFileText
 * first and SplitExec after it. MoveToTrash writes a record with the file's old path, encoded by
 * UriPath, before it renames the file into the trash. On failure it returns false with the reason
 * in errno.
 */
#include "core/shell/desktop_records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/shell/shell_fs.h"

namespace desktoprec {

namespace {

// The characters that make an Exec argument need its quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// An empty argument needs quotes too, since without them it would vanish between the spaces.
bool NeedsQuotes(std::string_view arg) {
  if (arg.empty()) return true;
  for (unsigned char c : arg)
    if (kReserved.find(static_cast<char>(c)) != std::string_view::npos || c < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

std::string KeyFileValue(std::string_view utf8) {
  const size_t first = utf8.find_first_not_of(' ');
  const size_t last = utf8.find_last_not_of(' ');
  std::string r;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    switch (c) {
      case '\\':
        r += "\\\\";
        break;
      case '\n':
        r += "\\n";
        break;
      case '\t':
        r += "\\t";
        break;
      case '\r':
        r += "\\r";
        break;
      case ' ':
        // Only spaces at the two ends are escaped, where a reader could strip them: " a b "
        // becomes "\sa b\s". In a value of spaces alone, first is npos and each one is escaped.
        r += (first == std::string_view::npos || i < first || i > last) ? "\\s" : " ";
        break;
      default:
        r += c;
    }
  }
  return r;
}

std::string KeyFileText(std::string_view value) {
  std::string r;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it stands.
    if (value[i] != '\\' || i + 1 == value.size()) {
      r += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        r += ' ';
        break;
      case 'n':
        r += '\n';
        break;
      case 't':
        r += '\t';
        break;
      case 'r':
        r += '\r';
        break;
      default:
        r += value[i];
    }
  }
  return r;
}

// The four characters that get a backslash are all in kReserved, so an escape stands inside
// quotes, the only place where SplitExec undoes it. "%" is doubled but needs no quotes: 50%
// becomes 50%%.
std::string ExecArgument(std::string_view arg) {
  std::string body;
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') body += '\\';
    if (c == '%') body += '%';
    body += c;
  }
  return NeedsQuotes(arg) ? "\"" + body + "\"" : body;
}

// The argument $5 becomes "\$5" with its quotes, and then "\\$5" once KeyFileValue has doubled the
// backslash. Text that is not UTF-8 or holds a NUL gives no value.
std::optional<std::string> ExecValue(const std::vector<std::string>& args, std::string_view fieldCode) {
  std::string exec;
  for (const auto& a : args) {
    if (!IsUtf8(a) || a.find('\0') != std::string::npos) return std::nullopt;
    exec += (exec.empty() ? "" : " ") + ExecArgument(a);
  }
  // The field code is added as it is; ExecArgument would double its "%" and turn it into plain
  // text.
  if (!fieldCode.empty()) exec += (exec.empty() ? "" : " ") + std::string(fieldCode);
  return KeyFileValue(exec);
}

// Expects text that KeyFileText has already unescaped. Quotes may open and close within an
// argument, and one left open runs to the end.
std::vector<std::string> SplitExec(std::string_view exec) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < exec.size()) {
    while (i < exec.size() && exec[i] == ' ') ++i;
    if (i >= exec.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < exec.size() && (quoted || exec[i] != ' '); ++i) {
      const char c = exec[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (quoted && c == '\\' && i + 1 < exec.size()) {
        arg += exec[++i];
      } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
        arg += '%';
        ++i;
      } else {
        arg += c;
      }
    }
    // The argument may be empty: a pair of quotes with nothing between them still counts as one.
    out.push_back(arg);
  }
  return out;
}

bool IsUtf8(std::string_view s) { return win1252::IsUtf8(s); }

// Works byte by byte, so a UTF-8 "é" becomes "%C3%A9" and a space "%20", while "/" stays a
// separator. The unsigned type keeps c >> 4 within 0 to 15 for bytes above 0x7F.
std::string UriPath(std::string_view absNative) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : absNative) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      r += static_cast<char>(c);
    } else {
      r += '%';
      r += kHex[c >> 4];
      r += kHex[c & 15];
    }
  }
  return r;
}

namespace {

// Makes every missing folder of an absolute path 0700, as the desktops make
// a user's data and trash folders; folders that exist keep their mode.
bool MakePrivateFolders(const std::string& dir) {
  // The search starts at 1 to skip the leading slash: "/a/b" makes "/a" and then "/a/b".
  for (size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
    const std::string part = at == std::string::npos ? dir : dir.substr(0, at);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return false;
  // mkdir also reports EEXIST for a plain file of that name, so the last part is checked to be a
  // folder.
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

std::string DataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, and HOME decides instead. With neither usable the result
  // is empty, which MoveToTrash reports as ENOENT.
  if (data && *data == '/') return data;
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + "/.local/share" : std::string();
}

// The name of the n-th try ("name", "name.2", ...), cut where the record's
// name would be longer than a folder entry may be.
std::string TrashName(const std::string& name, int n) {
  const std::string suffix = n == 1 ? "" : "." + std::to_string(n);
  // With a NAME_MAX of 255 and the suffix ".2", room is 255 - 10 - 2 = 243 bytes.
  const size_t room = NAME_MAX - std::string_view(".trashinfo").size() - suffix.size();
  std::string base = name;
  if (base.size() > room) {
    // While the first byte to be dropped continues a UTF-8 character, the cut moves back, so that
    // no character is split.
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return base + suffix;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return ::fsync(fd) == 0;
}

}  // namespace

bool MoveToTrash(const std::string& native) {
  const std::string data = DataHome();
  if (data.empty()) {
    errno = ENOENT;
    return false;
  }
  const std::string trash = data + "/Trash";
  if (!MakePrivateFolders(trash + "/files") || !MakePrivateFolders(trash + "/info")) return false;

  std::error_code ec;
  // The record needs an absolute path. Normalising works on the text alone and does not follow
  // symbolic links, so a link is recorded under its own path.
  std::string abs = std::filesystem::absolute(native, ec).lexically_normal().string();
  while (abs.size() > 1 && abs.back() == '/') abs.pop_back();
  const std::string name = shellfs::BaseName(abs);
  if (name.empty() || name == "/") {
    errno = EINVAL;
    return false;
  }
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &tm);
  const std::string record = "[Trash Info]\nPath=" + UriPath(abs) + "\nDeletionDate=" + when + "\n";

  for (int n = 1; n <= 100000; ++n) {
    const std::string unique = TrashName(name, n);
    const std::string file = trash + "/files/" + unique;
    const std::string info = trash + "/info/" + unique + ".trashinfo";
    // An entry left there without its record keeps its name.
    if (posix_io::Lstat(file)) continue;
    // The record made exclusively is the name taken: whoever made it first
    // owns the name, and only its maker ever removes it.
    posix_io::UniqueFd fd(::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (!WriteAll(fd.get(), record) || !fd.Close()) {
      // unlink may change errno, so the error that the caller should see is kept across it.
      const int err = errno;
      ::unlink(info.c_str());
      errno = err;
      return false;
    }
    // The record is in place before the file moves, so a file in the trash can be traced to its
    // old path. If the rename fails, the record is removed again; EEXIST just leads on to the next
    // name.
    if (shellfs::RenameNoReplace(native, file)) return true;
    const int err = errno;
    ::unlink(info.c_str());
    if (err != EEXIST) {
      errno = err;
      return false;
    }
  }
  errno = EEXIST;
  return false;
}

}  // namespace desktoprec
