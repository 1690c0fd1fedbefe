// What the file layer does with what is not a plain file of the saver's own:
// FIFOs, devices and links to them; files the saver may not write; files
// of another owner that root saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "core/adds_core.h"
#include "core/base/posix_io.h"
#include "core/files/os_file.h"
#include "core/files/os_read_ahead.h"
#include "core/ini/cls_ini.h"
#include "test_support/child_run.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::ChildRun;
using testing_support::RunInChild;

namespace {

const std::string F = "\xF4";  // field end
const std::string R = "\xF5";  // record end

// The kind of what lies at a native path, its links not followed: "link",
// "fifo", "char", "file", "dir", "socket" or "none".
std::string KindAt(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "none";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISCHR(st.st_mode)) return "char";
  if (S_ISREG(st.st_mode)) return "file";
  if (S_ISDIR(st.st_mode)) return "dir";
  if (S_ISSOCK(st.st_mode)) return "socket";
  return "other";
}

class FileKindsTest : public TempDirTest {
 protected:
  // A character device node in the scratch folder with the numbers of a
  // system device (1,3 is the null device, 1,5 the zero device); false
  // where no node can be made (not root).
  bool MakeDevice(const std::string& rel, unsigned minor) {
    return ::mknod(Path(rel).c_str(), S_IFCHR | 0666, ::makedev(1, minor)) == 0;
  }
  void MakeFifo(const std::string& rel) { ASSERT_EQ(::mkfifo(Path(rel).c_str(), 0666), 0); }
  // A listening socket's node, closed again: the node stays.
  void MakeSocket(const std::string& rel) {
    posix_io::UniqueFd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(s);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string p = Path(rel);
    ASSERT_LT(p.size(), sizeof addr.sun_path);
    p.copy(addr.sun_path, p.size());
    ASSERT_EQ(::bind(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }
};

// Every whole read, load and append of the layer, each told in a word:
// "refused" for a read that failed as Unreadable, "ok" or "no" for the
// rest.  Run in a child: before they were refused, some of these never
// ended (a FIFO without a writer, a zero device read to the end of memory).
std::string ReadsAndAppends(const std::string& path) {
  auto status = [](osfile::ReadStatus st) {
    return st == osfile::ReadStatus::Ok        ? std::string("ok")
           : st == osfile::ReadStatus::Missing ? std::string("missing")
                                               : std::string("refused");
  };
  std::string out, content;
  out += "ReadAll=" + status(osfile::ReadAll(path, content));
  out += " ReadRecords=" + status(osfile::ReadRecords(path, content));
  out += " ReadFileBytes=" + status(osfile::ReadFileBytes(path).status);
  osfile::ReadStatus leer = osfile::ReadStatus::Ok;
  const bool table = AddsFileDB::FileDB_Leer(path, &leer).has_value();
  out += " FileDB_Leer=" + status(leer) + (table ? "+table" : "");
  osfile::ReadStatus loaded = osfile::ReadStatus::Ok;
  AddsFileDB::ARRAY_Load(path, {}, &loaded);
  out += " ARRAY_Load=" + status(loaded);
  clsINI ini;
  ini.ReadIniFile(path);
  out += std::string(" ReadIniFile=") + (ini.LoadFailed() ? "failed" : "loaded");
  bool saved = true;
  AddsCore::File_AppendBinary(path, "x", false, saved);
  out += std::string(" File_AppendBinary=") + (saved ? "ok" : "no");
  out += std::string(" FileDB_Agregar=") + (AddsFileDB::FileDB_Agregar(path, "1", "x") ? "ok" : "no");
  return out;
}

}  // namespace

// A read, a load or an append of a FIFO, a device or a socket (or a link
// to one) fails at once, as a file that exists and cannot be read, and
// leaves it as it was; nothing is read from it or written into it.
TEST_F(FileKindsTest, ReadsLoadsAndAppendsOfWhatIsNoPlainFileFailAtOnce) {
  MakeFifo("tubo");
  fs::create_symlink(Path("tubo"), Path("a-tubo"));
  MakeSocket("enchufe");
  const bool devices = MakeDevice("cero", 5) && MakeDevice("nulo", 3);
  if (devices) {
    fs::create_symlink(Path("cero"), Path("a-cero"));
    fs::create_symlink("nulo", Path("a-nulo"));
  }
  const std::string refused =
      "ReadAll=refused ReadRecords=refused ReadFileBytes=refused FileDB_Leer=refused ARRAY_Load=refused "
      "ReadIniFile=failed File_AppendBinary=no FileDB_Agregar=no";
  struct Case {
    const char* name;
    const char* kind;  // what lies at the name, and still lies there after
    std::string want;
    bool device;
  };
  const std::vector<Case> cases = {
      {"tubo", "fifo", refused, false},      {"a-tubo", "link", refused, false},
      {"enchufe", "socket", refused, false}, {"cero", "char", refused, true},
      {"a-cero", "link", refused, true},     {"nulo", "char", refused, true},
      {"a-nulo", "link", refused, true},
  };
  for (const Case& c : cases) {
    if (c.device && !devices) continue;
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.name);
    ChildRun how;
    how.limit = std::chrono::seconds(60);
    EXPECT_EQ(RunInChild([&] { return ReadsAndAppends(path); }, how).value_or("never ended"), c.want);
    EXPECT_EQ(KindAt(path), c.kind);
  }
  EXPECT_EQ(KindAt(Path("tubo")), "fifo");
  if (devices) {
    EXPECT_EQ(KindAt(Path("cero")), "char");
    EXPECT_EQ(KindAt(Path("nulo")), "char");
  } else {
    std::cout << "[ NOTE     ] no device node can be made here: only the FIFO and the socket were tried\n";
  }
}

namespace {

// Each whole save of the layer: "ok" or "no" for each.
std::string Saves(const std::string& path) {
  std::string out;
  bool saved = false;
  AddsCore::File_SaveBinary(path, "nuevo", saved);
  out += std::string("File_SaveBinary=") + (saved ? "ok" : "no");
  out += std::string(" WriteAtomic=") + (osfile::WriteAtomic(path, "nuevo") ? "ok" : "no");
  osfile::AtomicFile pieces;
  const bool opened = pieces.Open(path);
  out += std::string(" AtomicFile=") + (opened && pieces.Write("nuevo") && pieces.Commit() ? "ok" : "no");
  clsINI ini;
  ini.SetFileName(path);
  std::string key = "k";
  ini.WriteTo("General", key, "nuevo");
  ini.WriteIniFile();
  out += std::string(" WriteIniFile=") + (ini.Changed() ? "no" : "ok");
  FileDBTable t;
  t.Set(0, 0, "001");
  t.Set(0, 1, "Nueva");
  out += std::string(" FileDB_Grabar=") + (AddsFileDB::FileDB_Grabar(path, t) ? "ok" : "no");
  out += std::string(" Replaceable=") + (osfile::Replaceable(path) ? "yes" : "no");
  return out;
}

const char kRefused[] =
    "File_SaveBinary=no WriteAtomic=no AtomicFile=no WriteIniFile=no FileDB_Grabar=no Replaceable=no";

}  // namespace

// A save never puts a plain file in the place of a FIFO or a device, at
// the path or at the end of a link: it fails, and the FIFO, the device and
// the link stay as they were.  (Root saving through a link to the null
// device would otherwise have renamed a file over it.)
TEST_F(FileKindsTest, SavesNeverReplaceWhatIsNoPlainFile) {
  MakeFifo("tubo");
  fs::create_directories(Path("prog"));
  fs::create_symlink("../tubo", Path("prog/a-tubo"));
  const bool devices = MakeDevice("nulo", 3);
  if (devices) fs::create_symlink("../nulo", Path("prog/a-nulo"));
  struct Case {
    const char* name;
    const char* kind;
    bool device;
  };
  for (const Case& c : std::vector<Case>{{"tubo", "fifo", false},
                                         {"prog/a-tubo", "link", false},
                                         {"nulo", "char", true},
                                         {"prog/a-nulo", "link", true}}) {
    if (c.device && !devices) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Saves(Path(c.name)), kRefused);
    EXPECT_EQ(KindAt(Path(c.name)), c.kind);
  }
  EXPECT_EQ(KindAt(Path("tubo")), "fifo");
  if (devices) {
    EXPECT_EQ(KindAt(Path("nulo")), "char");
  }
  // Nothing was left beside them either.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, devices ? (std::vector<std::string>{"nulo", "prog", "tubo"})
                           : (std::vector<std::string>{"prog", "tubo"}));
  // A plain file beside them is saved as ever.
  EXPECT_EQ(
      Saves(Path("f.ini")),
      "File_SaveBinary=ok WriteAtomic=ok AtomicFile=ok WriteIniFile=ok FileDB_Grabar=ok Replaceable=yes");
}

namespace {

struct Owner {
  uid_t uid = 0;
  gid_t gid = 0;
  unsigned mode = 0;
  bool operator==(const Owner&) const = default;
};

Owner OwnerOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_uid, st.st_gid, static_cast<unsigned>(st.st_mode & 07777)};
}

std::ostream& operator<<(std::ostream& o, const Owner& w) {
  return o << w.uid << ":" << w.gid << " " << std::oct << w.mode << std::dec;
}

}  // namespace

// A save of a file that the saver may not write fails and leaves the file
// as it was, bytes and owner: the saver's own file of mode 0444, and
// another user's file of mode 0644 in a folder everyone may write (a
// rename there would have given the file to the saver).  Root runs the
// saves as another user; anyone else saves its own file only.
TEST_F(FileKindsTest, SavesOfAFileTheSaverMayNotWriteFail) {
  const bool root = ::geteuid() == 0;
  const uid_t saver = root ? testing_support::kOtherUser : ::geteuid();
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directories(Path("todos"));
  fs::permissions(Path("todos"), fs::perms::all);
  struct Case {
    const char* name;
    uid_t owner;
    fs::perms mode;
  };
  std::vector<Case> cases = {
      {"todos/propio.ini", saver, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read}};
  if (root)
    cases.push_back(
        {"todos/ajeno.ini", 0,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read});
  else
    std::cout << "[ NOTE     ] not root: another user's file cannot be made here\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.name);
    WriteBytes(path, "[General]\r\nk=viejo\r\n");
    ASSERT_EQ(::chown(path.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    fs::permissions(path, c.mode);
    const Owner before = OwnerOf(path);
    ChildRun how;
    how.asOtherUser = root;
    EXPECT_EQ(RunInChild([&] { return Saves(path); }, how).value_or("never ended"), kRefused);
    EXPECT_EQ(ReadBytes(path), "[General]\r\nk=viejo\r\n");
    EXPECT_EQ(OwnerOf(path), before);
    EXPECT_EQ(KindAt(path), "file");
  }
  // The folder holds no temporary left by a refused save.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(Path("todos"))) ++entries;
  EXPECT_EQ(entries, cases.size());
}

// A save by root of another user's file keeps the file's owner, group and
// mode, so its owner can still read it; the same for a file reached
// through a link.  A new file belongs to whoever saves it.
TEST_F(FileKindsTest, ASaveByRootKeepsTheOwnerGroupAndModeOfTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can save another user's file";
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const Owner user{testing_support::kOtherUser, testing_support::kOtherGroup, 0600};
  const Owner shared{testing_support::kOtherUser, 0, 0640};
  fs::create_directories(Path("cfg"));
  fs::create_symlink("../Travesol.ini", Path("cfg/Travesol.ini"));
  struct Case {
    const char* name;  // saved
    const char* file;  // what holds the bytes
    Owner owner;
  };
  for (const Case& c : std::vector<Case>{{"Travesol.ini", "Travesol.ini", user},
                                         {"cfg/Travesol.ini", "Travesol.ini", user},
                                         {"Empresas.dbs", "Empresas.dbs", shared}}) {
    SCOPED_TRACE(c.name);
    const std::string file = Path(c.file);
    WriteBytes(file, "viejo");
    ASSERT_EQ(::chown(file.c_str(), c.owner.uid, c.owner.gid), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.owner.mode), 0);
    EXPECT_EQ(
        Saves(Path(c.name)),
        "File_SaveBinary=ok WriteAtomic=ok AtomicFile=ok WriteIniFile=ok FileDB_Grabar=ok Replaceable=yes");
    EXPECT_EQ(ReadBytes(file), "001" + F + "Nueva" + F + R);
    EXPECT_EQ(OwnerOf(file), c.owner);
    // Its owner reads it still.
    ChildRun how;
    how.asOtherUser = true;
    EXPECT_EQ(RunInChild(
                  [&] {
                    std::string content;
                    return osfile::ReadAll(file, content) == osfile::ReadStatus::Ok ? content : "unreadable";
                  },
                  how)
                  .value_or("never ended"),
              "001" + F + "Nueva" + F + R);
  }
  EXPECT_EQ(KindAt(Path("cfg/Travesol.ini")), "link");
  bool saved = false;
  AddsCore::File_SaveBinary(Path("nuevo.ini"), "x", saved);
  EXPECT_TRUE(saved);
  EXPECT_EQ(OwnerOf(Path("nuevo.ini")).uid, 0u);
}
