// What the file layer does with what is not a plain file: FIFOs, devices,
// sockets and links to them.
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
