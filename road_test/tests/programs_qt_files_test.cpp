// The six real programs on an X server of their own, each started from a
// folder whose name is UTF-8 or Windows-1252 bytes, from a working folder
// that holds a qt.conf and a qt6.conf naming a folder of plugins, and
// folders of every plugin kind itself, all of plugins that leave a mark
// when loaded (and that Qt's variables ask for by name).  Once the program
// shows its window no mark of them is there and nothing of those folders
// was opened; the plugins of the user's QT_PLUGIN_PATH and of the platform
// plugin folder its command line names relative to the working folder
// ("-platformpluginpath") were loaded; the program is back in its working
// folder, whose Qt files it left as they were, and it catches the
// file-size signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/file_bytes.h"
#include "test_support/qt_marks/plant_marks.h"
#include "test_support/sibling_folders.h"
#include "test_support/temp_dir.h"
#include "test_support/wait.h"
#include "ui_helpers/x11/x11_windows.h"

extern bool g_noXServer;

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// What the file system saw opened or read in the folders watched: each
// event as "<folder>/<name>" ("<folder>/" for the folder itself).  A folder
// may be watched for some of its names only.
class Opened {
 public:
  Opened() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~Opened() { ::close(fd_); }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  bool Watch(const fs::path& folder, const std::set<std::string>& only = {}) {
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS);
    if (wd < 0) return false;
    folders_[wd] = {folder.string(), only};
    return true;
  }
  std::vector<std::string> Seen() {
    std::vector<std::string> out;
    alignas(inotify_event) char buf[8192];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return out;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        const auto& [folder, only] = folders_[e->wd];
        const std::string name = e->len > 0 ? e->name : "";
        if ((e->mask & (IN_OPEN | IN_ACCESS)) && (only.empty() || only.count(name)))
          out.push_back(folder + "/" + name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }

 private:
  int fd_;
  std::map<int, std::pair<std::string, std::set<std::string>>> folders_;
};

std::string Identity(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return "<none>";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// Whether the signal's bit is set in a mask of a /proc/<pid>/status.
bool InMask(const std::string& status, const std::string& field, int signal) {
  const size_t at = status.find("\n" + field + ":\t");
  if (at == std::string::npos) return false;
  return (std::stoull(status.substr(at + field.size() + 3, 16), nullptr, 16) >> (signal - 1)) & 1;
}

// Qt's files that a folder holds: its qt.conf, its qt6.conf and its
// folders of plugins, whole.
std::string QtFilesOf(const fs::path& folder) {
  std::string out = ReadBytes((folder / "qt.conf").string()) + ReadBytes((folder / "qt6.conf").string());
  for (const std::string& kind : testing_support::QtPluginKinds())
    out += testing_support::FolderTree(folder / kind);
  return out;
}

struct Program {
  const char* name;
  const char* built;
  std::string folder;
};

void PrintTo(const Program& p, std::ostream* os) {
  *os << p.name << " in ";
  testing_support::PrintTo(testing_support::SiblingFolders{p.folder, ""}, os);
}

class ProgramsQtFiles : public TempDirTest, public ::testing::WithParamInterface<Program> {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    TempDirTest::TearDown();
  }
  bool Shows() const {
    for (x11::Window w : x11::TopLevels())
      if (x11::OwnerPid(w) == pid_ && x11::Viewable(w)) return true;
    return false;
  }
  bool Ended() {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }
  pid_t pid_ = -1;
};

TEST_P(ProgramsQtFiles, QtTakesNothingFromTheWorkingFolder) {
  if (g_noXServer) GTEST_SKIP() << "Xvfb is not installed";
  const Program& p = GetParam();
  const fs::path planted = dir_ / "planted", work = dir_ / "work", user = dir_ / "mine", home = dir_ / "home";
  const std::vector<std::string>& kinds = testing_support::QtPluginKinds();
  testing_support::PlantMarks(planted, kinds);
  testing_support::PlantMarks(work, kinds);
  const std::string qtConf = "[Paths]\nPrefix=" + planted.string() + "\nPlugins=" + planted.string() + "\n";
  WriteBytes((work / "qt.conf").string(), qtConf);
  WriteBytes((work / "qt6.conf").string(), qtConf);
  testing_support::PlantMarks(user, {"styles", "platformthemes"});
  const fs::path platform = work / "plataforma";
  fs::create_directories(platform);
  fs::copy_file(fs::path(OSTREVO_MARK_PLUGINS) / "platforms" / "libmark_platforms.so",
                platform / "libmark_platforms.so");
  fs::create_directories(home);
  const fs::path folder = dir_ / p.folder;
  fs::create_directories(folder);
  fs::copy_file(p.built, folder / p.name);
  const std::string workBefore = QtFilesOf(work);

  Opened opened;
  // The working folder's own files (the named settings a program keeps
  // there) are no business of Qt's.
  std::set<std::string> qtNames(kinds.begin(), kinds.end());
  qtNames.insert({"qt.conf", "qt6.conf"});
  ASSERT_TRUE(opened.Watch(work, qtNames));
  ASSERT_TRUE(opened.Watch(planted));
  for (const fs::path& f : {work, planted})
    for (const std::string& kind : kinds) ASSERT_TRUE(opened.Watch(f / kind));

  const std::string marks = (dir_ / "marks").string();
  // The marking platform plugin, that cannot start, before X.
  std::vector<std::string> env = {"QT_QPA_PLATFORM=ostrevomark;xcb",
                                  "ASAN_OPTIONS=detect_leaks=0",
                                  "OSTREVO_PLUGIN_MARK=" + marks,
                                  "QT_PLUGIN_PATH=" + user.string(),
                                  "QT_QPA_PLATFORMTHEME=ostrevomark",
                                  "QT_STYLE_OVERRIDE=ostrevomark",
                                  "QT_IM_MODULE=ostrevomark",
                                  "QT_QPA_GENERIC_PLUGINS=ostrevomark",
                                  "QT_XCB_GL_INTEGRATION=ostrevomark",
                                  "HOME=" + home.string(),
                                  "XDG_CONFIG_HOME=" + (home / "config").string(),
                                  "XDG_DATA_HOME=" + (home / "data").string(),
                                  "XDG_CACHE_HOME=" + (home / "cache").string()};
  for (const char* keep : {"PATH", "LANG", "LC_ALL", "DISPLAY"})
    if (const char* v = ::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const std::string program = (folder / p.name).string();
  const std::string errors = (dir_ / "stderr").string();
  pid_ = ::fork();
  if (pid_ == 0) {
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err >= 0) ::dup2(err, 2);
    if (::chdir(work.c_str()) != 0) ::_exit(126);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-platformpluginpath"),
                    const_cast<char*>("plataforma"), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ASSERT_GT(pid_, 0);
  ASSERT_TRUE(testing_support::WaitUntil([&] { return Shows() || Ended(); }, seconds(120)));
  // A program that ended (a plugin it loaded stopped it) shows below what
  // it loaded.
  EXPECT_GT(pid_, 0) << "ended before it showed a window\n" << ReadBytes(errors);
  if (pid_ > 0) {
    const std::string proc = "/proc/" + std::to_string(pid_);
    const std::string status = ReadBytes(proc + "/status");
    EXPECT_TRUE(InMask(status, "SigCgt", SIGXFSZ)) << status;
    EXPECT_FALSE(InMask(status, "SigIgn", SIGXFSZ)) << status;
    EXPECT_EQ(Identity(proc + "/cwd"), Identity(work));
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::set<std::string> loaded;
  std::istringstream lines(ReadBytes(marks));
  for (std::string line; std::getline(lines, line);) loaded.insert(line);
  const fs::path mine = fs::canonical(user);
  const std::set<std::string> expected = {(mine / "styles" / "libmark_styles.so").string(),
                                          (mine / "platformthemes" / "libmark_platformthemes.so").string(),
                                          (fs::canonical(platform) / "libmark_platforms.so").string()};
  EXPECT_EQ(loaded, expected) << ReadBytes(errors);
  EXPECT_EQ(opened.Seen(), std::vector<std::string>{});
  EXPECT_TRUE(QtFilesOf(work) == workBefore);
}

std::vector<Program> Programs() {
  const std::vector<std::pair<const char*, const char*>> built = {
      {"Pellamar", PELLAMAR_PROGRAM},   {"Mirlento", MIRLENTO_PROGRAM}, {"ToCalvaro", TOCALVARO_PROGRAM},
      {"ToDunesca", TODUNESCA_PROGRAM}, {"Tessardo", TESSARDO_PROGRAM}, {"Quorvin", QUORVIN_PROGRAM}};
  std::vector<Program> out;
  for (const auto& [name, path] : built)
    for (const std::string folder : {"\xCE\xA9mega", "\xF1mega"})  // Ωmega; "ñmega" in Windows-1252
      out.push_back({name, path, folder});
  return out;
}

INSTANTIATE_TEST_SUITE_P(, ProgramsQtFiles, ::testing::ValuesIn(Programs()),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           return std::string(info.param.name) +
                                  (info.param.folder[0] == '\xF1' ? "_InAFolderOfBytes" : "_InAUtf8Folder");
                         });

}  // namespace
