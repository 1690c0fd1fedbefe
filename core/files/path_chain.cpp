#include "core/files/path_chain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>

#include "core/base/posix_io.h"
#include "core/files/os_path.h"

namespace osfile {
namespace {

// The names of a path, "." left out; the empty ones of "//" too.
void PushNames(const std::string& path, std::deque<std::string>& rest) {
  std::deque<std::string> names;
  size_t at = 0;
  while (at <= path.size()) {
    const size_t slash = std::min(path.find('/', at), path.size());
    if (std::string name = path.substr(at, slash - at); !name.empty() && name != ".")
      names.push_back(std::move(name));
    at = slash + 1;
  }
  rest.insert(rest.begin(), names.begin(), names.end());
}

posix_io::UniqueFd OpenFolder(int at, const char* name) {
  return posix_io::UniqueFd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// As many links as the system follows in one path before it gives ELOOP.
constexpr int kMaxLinks = 40;

}  // namespace

bool PathChain::Walk(const std::string& nativePath) {
  places_.clear();
  open_ = ended_ = false;
  if (nativePath.empty()) {
    errno = ENOENT;
    return false;
  }
  posix_io::UniqueFd folder = OpenFolder(AT_FDCWD, nativePath[0] == '/' ? "/" : ".");
  if (!folder) return false;
  std::deque<std::string> rest;
  PushNames(nativePath, rest);
  int links = 0;
  while (!rest.empty()) {
    const std::string name = std::move(rest.front());
    rest.pop_front();
    const bool last = rest.empty();
    if (name == "..") {
      folder = OpenFolder(folder.get(), "..");
      if (!folder) return false;
      continue;
    }
    FilePlace place;
    struct stat st {};
    if (!detail::PlaceIn(folder.get(), name, place, &st)) return false;
    if (!place.there) {
      // The file to be made; or a folder not there, in whose place a file
      // changes nothing the path reads (still no such file), but which a
      // step that makes folders may still make.
      if (last) {
        places_.push_back({place, Role::Reached});
        ended_ = true;
      } else {
        open_ = true;
      }
      return true;
    }
    if (S_ISLNK(st.st_mode)) {
      places_.push_back({place, last ? Role::Reached : Role::Way});
      if (++links > kMaxLinks) return true;  // a loop: the path reads nothing
      char to[PATH_MAX];
      const ssize_t n = ::readlinkat(folder.get(), name.c_str(), to, sizeof to);
      if (n < 0) return false;
      if (n == 0 || static_cast<size_t>(n) >= sizeof to) return true;  // the system follows neither
      const std::string target(to, static_cast<size_t>(n));
      if (target[0] == '/') {
        folder = OpenFolder(AT_FDCWD, "/");
        if (!folder) return false;
      }
      PushNames(target, rest);
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // A folder cannot give way to a file; one at the end names no file.
      places_.push_back({place, Role::Way});
      if (last) return true;
      folder = OpenFolder(folder.get(), name.c_str());
      if (!folder) return false;
      continue;
    }
    if (!last) return true;  // a file where a folder should be: a file placed there changes nothing
    places_.push_back({place, Role::Reached});
    ended_ = true;
    return true;
  }
  return true;  // a path of "." and ".." alone names a folder
}

PathChain::Role PathChain::RoleOf(const FilePlace& place) const {
  Role found = Role::None;
  for (const auto& [p, role] : places_) {
    // A file still to be made is reached by every spelling of its name:
    // the folder's file system may take no account of case (a share), and
    // which it is cannot be told beforehand.
    const bool same =
        p.SameFileAs(place) ||
        (role == Role::Reached && !p.there && p.folderDev == place.folderDev &&
         p.folderIno == place.folderIno && ospath::SpellingKey(p.name) == ospath::SpellingKey(place.name));
    if (!same) continue;
    if (role == Role::Way) return Role::Way;
    found = Role::Reached;
  }
  return found;
}

}  // namespace osfile
