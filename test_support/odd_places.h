#pragma once
// One table of the odd places a path can lead to, made for real in a scratch
// folder: folder and file names that Windows-1252 cannot spell or that hold
// "\", names of Windows-1252 bytes (as a Windows share or a FAT diskette
// gives them) alone, beside a UTF-8 name of the same spelling and holding a
// byte the code page leaves unassigned, links to files and to folders and
// chains of them, a FIFO, a device, a
// socket, a folder where a file is expected, and another user's file in a
// sticky and in a setgid folder.  A test of anything that opens a path runs
// it over every place, so that a change meets every case at once.
//
// Each place is a suite folder of its own (reached by a name the suite can
// write) holding the file the step is about.  The file's content is the
// caller's; what is planted instead of it, or instead of a companion name
// beside it (a lock file, say), is a kind of the table.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_support/child_run.h"

namespace testing_support {

enum class OddKind {
  Plain,                // a plain file in a plain folder
  FolderBeyond1252,     // the folder's real name "Иван", beside a sibling of the same "?" spelling
  FolderWithBackslash,  // the folder's real name holds "\"
  // The folder's real name is the Windows-1252 bytes of "ñmega" ("\xF1mega"),
  // reached by that spelling, beside "\xD1MEGA" ("ÑMEGA") of other case.
  FolderOf1252Bytes,
  // "\xF1mega" beside the UTF-8 "ñmega", which the spelling reaches: the
  // place is a link to it.
  FolderOf1252BytesBesideUtf8,
  // The UTF-8 "ñmega" reached by its spelling, beside "\xF1mega".
  FolderUtf8Beside1252Bytes,
  // The folder's real name holds a byte Windows-1252 leaves unassigned
  // ("\x81mega"), beside "\x8Dmega" of the same "?mega" spelling.
  FolderUnassignedByte,
  LinkToFolder,           // the suite folder is a link to the real one
  LinkChainToFolder,      // ... through two links
  LinkToFile,             // the file is a link to a file of another name in the folder
  LinkChainToFile,        // ... through two links, the last one relative
  LinkToFileBeyond1252,   // the file is a link to "Счёт.ini"
  LinkToFileBackslash,    // the file is a link to a name holding "\"
  LinkToFileOf1252Bytes,  // the file is a link to "Se\xF1a.ini" ("Seña.ini" in Windows-1252 bytes)
  Fifo,                   // a FIFO where the file is expected
  LinkToFifo,             // a link to a FIFO
  Device,                 // a character device (the null device's numbers, or a link to /dev/null)
  Socket,                 // a socket's node
  FolderForFile,          // a folder where the file is expected
  OthersFileSticky,       // another user's file (0644) in a sticky folder (1777)
  OthersFileSetgid,       // another user's file (0664, the folder's group) in a setgid folder (2775)
};

// What a step that writes the file through the place must end with.
enum class OddOutcome {
  RealFile,  // it reads and writes the regular file at `target`, and nothing else
  Refused,   // it fails at once, with its message; nothing is written anywhere
};

struct OddPlace {
  OddKind kind;
  std::string label;  // for the test's messages
  // The suite folder as the step reaches it: a native path with no final
  // "/" that Windows-1252 spells (through a link where the real name
  // cannot be written), and the same as suite text ("\" separators).
  std::string folder;
  std::string suiteFolder;
  // The real folder, every link resolved (may hold any name): a step that
  // runs in the folder has it as its current folder.
  std::string realFolder;
  // The native path of the file as the step names it: folder + "/" + name.
  std::string file;
  // RealFile: the regular file the step's writes must reach (its bytes are
  // the caller's content).  Refused: what was planted, to be left as it is.
  std::string target;
  OddOutcome outcome = OddOutcome::RealFile;
  // A sibling folder whose name Windows-1252 spells the same ("Петр"
  // beside "Иван"): nothing the step does may reach into it.  Empty when
  // the place has none.
  std::string sibling;
  // What was planted that no step may change: its kind and bytes (a link's
  // end included) stay as they were made.
  std::vector<std::string> untouched;
};

struct OddPlaceOptions {
  // The file the steps are about, created as a regular file holding
  // `content` in every place (or, planted instead, the odd kind).
  std::string name = "Contadores.ini";
  std::string content;
  // Where the file-level kinds (a FIFO, a device, a link...) are planted:
  // `name` itself, or a companion name beside it ("Contadores.ini.lck"),
  // `name` then staying a plain file.
  std::string plantAt;
  // The user the steps run as: the places' folders and the plain file are
  // given to it, and what is "another user's" belongs to someone else
  // (kOtherUser for root; root for kOtherUser).  Owners can only be given
  // by root; otherwise every place is this process's own and the cases of
  // another user are left out.
  uid_t stepUser = ::geteuid();
};

namespace detail {

inline bool Root() { return ::geteuid() == 0; }

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives a path (a link itself, not its target) to the user: its group is
// the user's own group (root's 0, kOtherGroup otherwise).
inline void GiveTo(const std::string& path, uid_t user) {
  if (Root()) (void)::lchown(path.c_str(), user, user == 0 ? 0 : kOtherGroup);
}

inline bool MakeSocketNode(const std::string& path) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  bool ok = path.size() < sizeof addr.sun_path;
  if (ok) {
    path.copy(addr.sun_path, path.size());
    ok = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ::close(s);
  return ok;
}

inline std::string SuiteText(const std::string& native) {
  std::string s = native;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

}  // namespace detail

inline const char* OddKindName(OddKind k) {
  switch (k) {
    case OddKind::Plain:
      return "plain";
    case OddKind::FolderBeyond1252:
      return "folder beyond 1252";
    case OddKind::FolderWithBackslash:
      return "folder with backslash";
    case OddKind::FolderOf1252Bytes:
      return "folder of Windows-1252 bytes";
    case OddKind::FolderOf1252BytesBesideUtf8:
      return "folder of Windows-1252 bytes beside a UTF-8 one spelled the same";
    case OddKind::FolderUtf8Beside1252Bytes:
      return "UTF-8 folder beside one of Windows-1252 bytes spelled the same";
    case OddKind::FolderUnassignedByte:
      return "folder with a byte Windows-1252 leaves unassigned";
    case OddKind::LinkToFolder:
      return "link to folder";
    case OddKind::LinkChainToFolder:
      return "chain of links to folder";
    case OddKind::LinkToFile:
      return "link to file";
    case OddKind::LinkChainToFile:
      return "chain of links to file";
    case OddKind::LinkToFileBeyond1252:
      return "link to file beyond 1252";
    case OddKind::LinkToFileBackslash:
      return "link to file with backslash";
    case OddKind::LinkToFileOf1252Bytes:
      return "link to file of Windows-1252 bytes";
    case OddKind::Fifo:
      return "FIFO";
    case OddKind::LinkToFifo:
      return "link to FIFO";
    case OddKind::Device:
      return "device";
    case OddKind::Socket:
      return "socket";
    case OddKind::FolderForFile:
      return "folder for file";
    case OddKind::OthersFileSticky:
      return "another user's file, sticky folder";
    case OddKind::OthersFileSetgid:
      return "another user's file, setgid folder";
  }
  return "?";
}

// The kinds that are about the folder, whose file is a plain one.
inline bool IsFolderKind(OddKind k) {
  switch (k) {
    case OddKind::Plain:
    case OddKind::FolderBeyond1252:
    case OddKind::FolderWithBackslash:
    case OddKind::FolderOf1252Bytes:
    case OddKind::FolderOf1252BytesBesideUtf8:
    case OddKind::FolderUtf8Beside1252Bytes:
    case OddKind::FolderUnassignedByte:
    case OddKind::LinkToFolder:
    case OddKind::LinkChainToFolder:
      return true;
    default:
      return false;
  }
}

// Makes every place below `scratch` (a native folder of the test's own),
// each in a folder of its own, and returns them.  A place that cannot be
// made here (an owner to give without being root) is left out.
inline std::vector<OddPlace> MakeOddPlaces(const std::string& scratch, OddPlaceOptions o = {}) {
  namespace fs = std::filesystem;
  using detail::GiveTo;
  using detail::WriteFile;
  if (o.plantAt.empty()) o.plantAt = o.name;
  const bool companion = o.plantAt != o.name;
  const uid_t other = o.stepUser == 0 ? kOtherUser : 0;
  std::vector<OddPlace> out;
  int n = 0;
  auto add = [&](OddKind kind) {
    if ((kind == OddKind::OthersFileSticky || kind == OddKind::OthersFileSetgid) && !detail::Root()) return;
    const std::string box = scratch + "/" + std::to_string(++n);
    std::error_code ec;
    fs::create_directories(box, ec);
    ::chmod(box.c_str(), 0755);
    OddPlace p;
    p.kind = kind;
    p.label = OddKindName(kind);
    p.folder = box + "/suite";
    p.realFolder = p.folder;
    // Two siblings of one spelling: the real one is the one a listing
    // gives second, so that a name matched again by its suite spelling
    // lands in the other; the place is a link to it.
    auto secondListed = [&](const std::string& one, const std::string& two) {
      fs::create_directory(box + "/" + one, ec);
      fs::create_directory(box + "/" + two, ec);
      std::vector<std::string> order;
      for (const auto& e : fs::directory_iterator(box)) order.push_back(e.path().filename().string());
      p.realFolder = box + "/" + order.back();
      p.sibling = box + "/" + order.front();
      fs::create_directory_symlink(order.back(), p.folder, ec);
      GiveTo(p.sibling, o.stepUser);
    };
    const std::string utf8Omega = "\xC3\xB1mega";  // "ñmega" in UTF-8
    switch (kind) {
      case OddKind::FolderBeyond1252:
        // Both spelled "????".
        secondListed("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80");  // Иван, Петр
        break;
      case OddKind::FolderUnassignedByte:
        secondListed("\x81mega", "\x8Dmega");
        break;
      case OddKind::FolderOf1252Bytes:
        p.folder = p.realFolder = box + "/\xF1mega";
        p.sibling = box + "/\xD1MEGA";
        fs::create_directory(p.folder, ec);
        fs::create_directory(p.sibling, ec);
        GiveTo(p.sibling, o.stepUser);
        break;
      case OddKind::FolderOf1252BytesBesideUtf8:
        p.realFolder = box + "/\xF1mega";
        p.sibling = box + "/" + utf8Omega;
        fs::create_directory(p.realFolder, ec);
        fs::create_directory(p.sibling, ec);
        fs::create_directory_symlink("\xF1mega", p.folder, ec);
        GiveTo(p.sibling, o.stepUser);
        break;
      case OddKind::FolderUtf8Beside1252Bytes:
        p.folder = p.realFolder = box + "/" + utf8Omega;
        p.sibling = box + "/\xF1mega";
        fs::create_directory(p.sibling, ec);
        fs::create_directory(p.folder, ec);
        GiveTo(p.sibling, o.stepUser);
        break;
      case OddKind::FolderWithBackslash:
        p.realFolder = box + "/suite\\real";
        fs::create_directory(p.realFolder, ec);
        fs::create_directory_symlink("suite\\real", p.folder, ec);
        break;
      case OddKind::LinkToFolder:
        p.realFolder = box + "/real";
        fs::create_directory(p.realFolder, ec);
        fs::create_directory_symlink(p.realFolder, p.folder, ec);
        break;
      case OddKind::LinkChainToFolder:
        p.realFolder = box + "/real";
        fs::create_directory(p.realFolder, ec);
        fs::create_directory_symlink("real", box + "/hop", ec);
        fs::create_directory_symlink(box + "/hop", p.folder, ec);
        break;
      default:
        fs::create_directory(p.folder, ec);
        break;
    }
    if (kind == OddKind::OthersFileSticky) ::chmod(p.realFolder.c_str(), 01777);
    if (kind == OddKind::OthersFileSetgid) {
      if (detail::Root()) (void)::chown(p.realFolder.c_str(), 0, kOtherGroup);
      ::chmod(p.realFolder.c_str(), 02775);
    } else if (kind != OddKind::OthersFileSticky) {
      GiveTo(p.realFolder, o.stepUser);
    }
    if (p.folder != p.realFolder) GiveTo(p.folder, o.stepUser);
    p.suiteFolder = detail::SuiteText(p.folder);
    // The text of the UTF-8 name holds the code page's one byte for "ñ".
    if (kind == OddKind::FolderUtf8Beside1252Bytes) p.suiteFolder = detail::SuiteText(box) + "\\\xF1mega";
    p.file = p.folder + "/" + o.name;
    const std::string real = p.realFolder + "/" + o.name;
    const std::string plant = p.realFolder + "/" + o.plantAt;
    p.target = real;
    // The file the steps are about; the file-level kinds replace it unless
    // they go beside it.
    auto plainFile = [&] {
      WriteFile(real, o.content);
      ::chmod(real.c_str(), 0644);
      GiveTo(real, o.stepUser);
    };
    auto refused = [&] {
      p.outcome = OddOutcome::Refused;
      if (!companion) p.target = plant;
    };
    auto ownedByOther = [&](const std::string& path) { GiveTo(path, other); };
    switch (kind) {
      case OddKind::LinkToFile:
      case OddKind::LinkChainToFile:
      case OddKind::LinkToFileBeyond1252:
      case OddKind::LinkToFileBackslash:
      case OddKind::LinkToFileOf1252Bytes: {
        const std::string endName = kind == OddKind::LinkToFile        ? "end.ini"
                                    : kind == OddKind::LinkChainToFile ? "end.ini"
                                    : kind == OddKind::LinkToFileBeyond1252
                                        ? "\xD0\xA1\xD1\x87\xD1\x91\xD1\x82.ini"  // Счёт.ini
                                    : kind == OddKind::LinkToFileOf1252Bytes ? "Se\xF1"
                                                                               "a.ini"
                                                                             : "end\\file.ini";
        const std::string end = p.realFolder + "/" + endName;
        if (companion) {
          plainFile();
          WriteFile(end, "");
          ownedByOther(end);
          p.untouched.push_back(end);
        } else {
          WriteFile(end, o.content);
          ::chmod(end.c_str(), 0644);
          GiveTo(end, o.stepUser);
          p.target = end;
        }
        if (kind == OddKind::LinkChainToFile) {
          fs::create_symlink(endName, p.realFolder + "/hop.ini", ec);
          fs::create_symlink(p.realFolder + "/hop.ini", plant, ec);
          ownedByOther(p.realFolder + "/hop.ini");
        } else {
          fs::create_symlink(endName, plant, ec);
        }
        ownedByOther(plant);
        break;
      }
      case OddKind::Fifo:
      case OddKind::LinkToFifo: {
        if (companion) plainFile();
        const std::string fifo = kind == OddKind::Fifo ? plant : p.realFolder + "/pipe";
        ::mkfifo(fifo.c_str(), 0644);
        ::chmod(fifo.c_str(), 0644);
        ownedByOther(fifo);
        if (kind == OddKind::LinkToFifo) {
          fs::create_symlink("pipe", plant, ec);
          ownedByOther(plant);
          p.untouched.push_back(fifo);
        }
        refused();
        break;
      }
      case OddKind::Device:
        if (companion) plainFile();
        if (::mknod(plant.c_str(), S_IFCHR | 0644, ::makedev(1, 3)) != 0)
          fs::create_symlink("/dev/null", plant, ec);
        ownedByOther(plant);
        refused();
        break;
      case OddKind::Socket:
        if (companion) plainFile();
        detail::MakeSocketNode(plant);
        ::chmod(plant.c_str(), 0644);
        ownedByOther(plant);
        refused();
        break;
      case OddKind::FolderForFile:
        if (companion) plainFile();
        fs::create_directory(plant, ec);
        ownedByOther(plant);
        refused();
        break;
      case OddKind::OthersFileSticky:
      case OddKind::OthersFileSetgid:
        plainFile();
        // The file is another user's; a companion planted beside it is his
        // too, made as his usual umask (022) leaves it.
        if (companion) {
          WriteFile(plant, "");
          ::chmod(plant.c_str(), 0644);
          ownedByOther(plant);
        }
        ::chmod(real.c_str(), kind == OddKind::OthersFileSetgid ? 0664 : 0644);
        if (detail::Root())
          (void)::chown(real.c_str(), other, kind == OddKind::OthersFileSetgid ? kOtherGroup : other);
        // In the sticky folder only root may replace another user's file,
        // whatever its mode: anyone else is refused.
        if (kind == OddKind::OthersFileSticky && o.stepUser != 0) p.outcome = OddOutcome::Refused;
        break;
      default:
        plainFile();
        break;
    }
    if (!IsFolderKind(kind) && (companion || p.outcome == OddOutcome::Refused)) p.untouched.push_back(plant);
    out.push_back(std::move(p));
  };
  for (OddKind k : {OddKind::Plain,
                    OddKind::FolderBeyond1252,
                    OddKind::FolderWithBackslash,
                    OddKind::FolderOf1252Bytes,
                    OddKind::FolderOf1252BytesBesideUtf8,
                    OddKind::FolderUtf8Beside1252Bytes,
                    OddKind::FolderUnassignedByte,
                    OddKind::LinkToFolder,
                    OddKind::LinkChainToFolder,
                    OddKind::LinkToFile,
                    OddKind::LinkChainToFile,
                    OddKind::LinkToFileBeyond1252,
                    OddKind::LinkToFileBackslash,
                    OddKind::LinkToFileOf1252Bytes,
                    OddKind::Fifo,
                    OddKind::LinkToFifo,
                    OddKind::Device,
                    OddKind::Socket,
                    OddKind::FolderForFile,
                    OddKind::OthersFileSticky,
                    OddKind::OthersFileSetgid})
    add(k);
  return out;
}

// What no step may change in the place, as a text to compare before and
// after: each planted path's kind, its link's text or its bytes, and the
// names the sibling folder holds.
inline std::string PlantedState(const OddPlace& p) {
  std::string s;
  for (const std::string& path : p.untouched) {
    struct stat st {};
    s += path + ": ";
    if (::lstat(path.c_str(), &st) != 0) {
      s += "none\n";
      continue;
    }
    s += std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " ";
    if (S_ISLNK(st.st_mode)) {
      char buf[4096];
      const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
      if (n > 0) s.append(buf, static_cast<size_t>(n));
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      s.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    s += "\n";
  }
  if (!p.sibling.empty()) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(p.sibling, ec))
      s += "sibling: " + e.path().filename().string() + "\n";
  }
  return s;
}

}  // namespace testing_support
