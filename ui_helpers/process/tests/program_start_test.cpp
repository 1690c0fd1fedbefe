// How a program of the suite starts Qt: a small program that starts as they
// all do, copied into a folder whose name is UTF-8 or Windows-1252 bytes,
// started from a working folder that holds a qt.conf, a qt6.conf and
// folders of every plugin kind, all of plugins that leave a mark when
// loaded.  No mark of them may appear, whatever the way to the program or
// its working folder; the plugins of the user's QT_PLUGIN_PATH and of the
// qt.conf in the program's own folder (where Qt can name that folder) are
// loaded as Qt loads them; the working folder and the user's variables are
// the program's again once Qt has started; the file-size signal is caught.
#include "ui_helpers/process/program_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <QString>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "test_support/child_run.h"
#include "test_support/file_bytes.h"
#include "test_support/qt_marks/plant_marks.h"
#include "test_support/sibling_folders.h"
#include "test_support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Qt's variables that ask for a plugin of each kind by the marking
// plugins' name, so that one is loaded wherever Qt finds it.
const char* const kAskForTheMarks[] = {"QT_QPA_PLATFORMTHEME=ostrevomark", "QT_STYLE_OVERRIDE=ostrevomark",
                                       "QT_IM_MODULE=ostrevomark", "QT_QPA_GENERIC_PLUGINS=ostrevomark"};

// A qt.conf that takes Qt's plugins and everything else from `folder`.
std::string QtConfOf(const fs::path& folder) {
  return "[Paths]\nPrefix=" + folder.string() + "\nPlugins=" + folder.string() + "\n";
}

struct ProbeRun {
  int status = -1;
  std::map<std::string, std::string> said;
};

// Runs the program from `working` with the environment given (as another
// user once in that folder), its standard output read as "name=value"
// lines.
ProbeRun RunProgram(const std::string& program, const fs::path& working, const std::vector<std::string>& env,
                    bool asAnotherUser) {
  int out[2];
  ProbeRun run;
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    if (::chdir(working.c_str()) != 0) ::_exit(126);
    if (asAnotherUser && !testing_support::BecomeOtherUser()) ::_exit(125);
    ::execve(program.c_str(), std::vector<char*>{const_cast<char*>(program.c_str()), nullptr}.data(),
             envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) run.said[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return run;
}

std::string Identity(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return "<none>";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> out;
  std::string piece;
  std::istringstream in(text);
  while (std::getline(in, piece, by))
    if (!piece.empty()) out.push_back(piece);
  return out;
}

enum class Way { Direct, ThroughAFolderLink, ThroughAFileLink };
enum class From {
  APlantedFolder,
  TheRoot,
  ItsOwnFolder,
  // The planted folder, that the user running the program may not search.
  APlantedFolderItMayNotSearch
};

struct Case {
  const char* why;
  std::string folder;  // the program's folder, below the scratch folder
  Way way;
  From from;
  bool relativePluginPath;  // the user's QT_PLUGIN_PATH names a folder below the working folder
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.why; }

const std::string kUtf8 = "\xCE\xA9mega";  // Ωmega
const std::string kBytes = "\xF1mega";     // "ñmega" in Windows-1252

class ProgramStart : public TempDirTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ProgramStart, QtTakesNothingFromTheWorkingFolder) {
  const Case& c = GetParam();
  if (c.from == From::APlantedFolderItMayNotSearch && ::geteuid() != 0)
    GTEST_SKIP() << "running as another user needs root";
  // Where no plugin may come from: a folder that the working folder's
  // qt.conf names, and the working folder itself.
  const fs::path planted = dir_ / "planted", work = dir_ / "work";
  testing_support::PlantMarks(planted, testing_support::QtPluginKinds());
  testing_support::PlantMarks(work, testing_support::QtPluginKinds());
  WriteBytes((work / "qt.conf").string(), QtConfOf(planted));
  WriteBytes((work / "qt6.conf").string(), QtConfOf(planted));
  // The user's own plugins, and those the program's own qt.conf names
  // (beside Qt's own, each kind a link to Qt's folder of it).
  const fs::path user = c.relativePluginPath ? work / "mine" : dir_ / "mine";
  testing_support::PlantMarks(user, {"styles", "platformthemes"});
  const fs::path own = dir_ / "own";
  const fs::path installed = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
  const std::vector<std::string> ownMarks = {"generic", "platforminputcontexts"};
  fs::create_directories(own);
  for (const auto& e : fs::directory_iterator(installed))
    if (std::find(ownMarks.begin(), ownMarks.end(), e.path().filename()) == ownMarks.end())
      fs::create_directory_symlink(e.path(), own / e.path().filename());
  testing_support::PlantMarks(own, ownMarks);

  const fs::path folder = dir_ / c.folder;
  fs::create_directories(folder);
  fs::copy_file(START_PROBE, folder / "probe");
  WriteBytes((folder / "qt.conf").string(), QtConfOf(own));
  fs::path program = folder / "probe";
  if (c.way == Way::ThroughAFolderLink) {
    fs::create_directory_symlink(folder, dir_ / "enlace");
    program = dir_ / "enlace" / "probe";
  } else if (c.way == Way::ThroughAFileLink) {
    fs::create_symlink(folder / "probe", work / "probe");
    program = work / "probe";
  }
  const fs::path working = c.from == From::TheRoot        ? fs::path("/")
                           : c.from == From::ItsOwnFolder ? folder
                                                          : work;

  const std::string marks = (dir_ / "marks").string();
  const std::string pluginPath = c.relativePluginPath ? "mine" : user.string();
  std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0",
                                  "OSTREVO_PLUGIN_MARK=" + marks, "QT_PLUGIN_PATH=" + pluginPath,
                                  "HOME=" + dir_.string()};
  env.insert(env.end(), std::begin(kAskForTheMarks), std::end(kAskForTheMarks));
  for (const char* keep : {"PATH", "LANG", "LC_ALL"})
    if (const char* v = ::getenv(keep)) env.push_back(std::string(keep) + "=" + v);

  const bool asAnotherUser = c.from == From::APlantedFolderItMayNotSearch;
  if (asAnotherUser) {
    // Everything but the working folder is the other user's to read.
    WriteBytes(marks, "");
    fs::permissions(marks, fs::perms::all);
    for (auto it = fs::recursive_directory_iterator(dir_); it != fs::recursive_directory_iterator(); ++it)
      if (!it->is_symlink())
        fs::permissions(it->path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(dir_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(work, fs::perms::owner_all);
  }
  const std::string workBefore = testing_support::FolderTree(work);
  const ProbeRun run = RunProgram(program.string(), working, env, asAnotherUser);
  ASSERT_EQ(run.status, 0);

  // Qt names the program's folder where it is UTF-8, and then reads its
  // qt.conf, as Qt always does.
  const bool qtNamesIt = win1252::IsUtf8(fs::canonical(folder).string());
  std::set<std::string> loaded;
  for (const std::string& line : Split(ReadBytes(marks), '\n')) loaded.insert(line);
  std::set<std::string> expected;
  for (const char* kind : {"styles", "platformthemes"})
    expected.insert((fs::canonical(user) / kind / ("libmark_" + std::string(kind) + ".so")).string());
  if (qtNamesIt)
    for (const char* kind : {"generic", "platforminputcontexts"})
      expected.insert((fs::canonical(own) / kind / ("libmark_" + std::string(kind) + ".so")).string());
  EXPECT_EQ(loaded, expected);

  // Qt looks for plugins in its own folder, the user's and the program's.
  std::set<std::string> allowed = {fs::canonical(installed).string(), fs::canonical(user).string()};
  if (qtNamesIt) allowed.insert({fs::canonical(own).string(), fs::canonical(folder).string()});
  for (const std::string& p : Split(run.said.at("libraryPaths"), ':')) EXPECT_TRUE(allowed.count(p)) << p;

  EXPECT_EQ(run.said.at("workingFolder"), Identity(working));
  EXPECT_EQ(run.said.at("QT_PLUGIN_PATH"), pluginPath);
  EXPECT_EQ(run.said.at("QT_QPA_PLATFORM_PLUGIN_PATH"), "<unset>");
  EXPECT_EQ(run.said.at("sizeSignal"), "caught");
  EXPECT_TRUE(testing_support::FolderTree(work) == workBefore);
}

INSTANTIATE_TEST_SUITE_P(
    , ProgramStart,
    ::testing::Values(
        Case{"UTF-8 folder, from a planted working folder", kUtf8, Way::Direct, From::APlantedFolder, false},
        Case{"folder of bytes, from a planted working folder", kBytes, Way::Direct, From::APlantedFolder,
             false},
        Case{"folder of bytes holding a byte Windows-1252 leaves undefined", "\x81mega", Way::Direct,
             From::APlantedFolder, false},
        Case{"folder whose name holds a backslash", "suite\\real", Way::Direct, From::APlantedFolder, false},
        Case{"folder of bytes reached through a link to it", kBytes, Way::ThroughAFolderLink,
             From::APlantedFolder, false},
        Case{"program of a folder of bytes started through a link in the working folder", kBytes,
             Way::ThroughAFileLink, From::APlantedFolder, false},
        Case{"program of a UTF-8 folder started through a link in the working folder", kUtf8,
             Way::ThroughAFileLink, From::APlantedFolder, false},
        Case{"folder of bytes, from the root", kBytes, Way::Direct, From::TheRoot, false},
        Case{"UTF-8 folder, from the root", kUtf8, Way::Direct, From::TheRoot, false},
        Case{"folder of bytes, run by another user from a working folder it may not search", kBytes,
             Way::Direct, From::APlantedFolderItMayNotSearch, false},
        Case{"folder of bytes, from itself", kBytes, Way::Direct, From::ItsOwnFolder, false},
        Case{"UTF-8 folder, from itself", kUtf8, Way::Direct, From::ItsOwnFolder, false},
        Case{"folder of bytes, the user's plugin folder below the working folder", kBytes, Way::Direct,
             From::APlantedFolder, true},
        Case{"UTF-8 folder, the user's plugin folder below the working folder", kUtf8, Way::Direct,
             From::APlantedFolder, true}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name;
      for (const char* p = info.param.why; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

}  // namespace
