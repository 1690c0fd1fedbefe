// How a program of the suite starts Qt: a small program that starts as they
// all do, copied into a folder whose name is UTF-8 or Windows-1252 bytes,
// started from a working folder that holds a qt.conf, a qt6.conf and
// folders of every plugin kind, all of plugins that leave a mark when
// loaded.  No mark of them may appear, whatever the way to the program or
// its working folder; the plugins of the user's QT_PLUGIN_PATH, of the
// platform plugin folder the user names (in QT_QPA_PLATFORM_PLUGIN_PATH or
// on the command line) and of the qt.conf in the program's own folder
// (where Qt can name that folder) are loaded as Qt loads them; a folder the
// user names relative to the working folder is the same one from any
// program folder, whatever the working folder's name holds, and where Qt
// could only spell it lossily, none; the logging rules of the files the
// user names relative to the working folder are read; the working folder,
// the user's variables and the command line are the program's again once
// Qt has started; the file-size signal is caught.
#include "ui_helpers/process/program_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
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
// plugins' name, so that one is loaded wherever Qt finds it (the platform
// one, that cannot start, before the platform the test runs on).
const char* const kAskForTheMarks[] = {"QT_QPA_PLATFORM=ostrevomark;offscreen",
                                       "QT_QPA_PLATFORMTHEME=ostrevomark", "QT_STYLE_OVERRIDE=ostrevomark",
                                       "QT_IM_MODULE=ostrevomark", "QT_QPA_GENERIC_PLUGINS=ostrevomark"};

// A qt.conf that takes Qt's plugins and everything else from `folder`.
std::string QtConfOf(const fs::path& folder) {
  return "[Paths]\nPrefix=" + folder.string() + "\nPlugins=" + folder.string() + "\n";
}

struct ProbeRun {
  int status = -1;
  std::map<std::string, std::string> said;
};

// Runs the program from `working` with the command line and environment
// given (as another user once in that folder), its standard output read as
// "name=value" lines.
ProbeRun RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& working,
                    const std::vector<std::string>& env, bool asAnotherUser) {
  int out[2];
  ProbeRun run;
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    if (::chdir(working.c_str()) != 0) ::_exit(126);
    if (asAnotherUser && !testing_support::BecomeOtherUser()) ::_exit(125);
    ::execve(program.c_str(), argv.data(), envp.data());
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

// Where the user's own plugins are, and how the user names them to Qt.
enum class Users {
  InPluginPath,           // QT_PLUGIN_PATH names them
  BelowTheWorkingFolder,  // QT_PLUGIN_PATH names them relative to the working folder
  // A platform plugin folder named relative to the working folder.
  PlatformFolderInItsVariable,     // QT_QPA_PLATFORM_PLUGIN_PATH
  PlatformFolderOnTheCommandLine,  // -platformpluginpath
};

struct Case {
  std::string why;
  std::string folder;  // the program's folder, below the scratch folder
  Way way;
  From from;
  Users users;
  std::string work = "work";  // the planted working folder's name
  std::string mine = "mine";  // the user's plugin folder's name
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
  const fs::path planted = dir_ / "planted", work = dir_ / c.work;
  testing_support::PlantMarks(planted, testing_support::QtPluginKinds());
  testing_support::PlantMarks(work, testing_support::QtPluginKinds());
  WriteBytes((work / "qt.conf").string(), QtConfOf(planted));
  WriteBytes((work / "qt6.conf").string(), QtConfOf(planted));
  // The user's own plugins, and those the program's own qt.conf names
  // (beside Qt's own, each kind a link to Qt's folder of it).  Where the
  // user's folder's path is no UTF-8, its lossy spelling (U+FFFD for each
  // stray byte) names a folder of plugins as well, which no one named.
  const bool platformFolder =
      c.users == Users::PlatformFolderInItsVariable || c.users == Users::PlatformFolderOnTheCommandLine;
  const fs::path user = (c.users == Users::InPluginPath ? dir_ : work) / c.mine;
  const fs::path lossy = QString::fromUtf8(QByteArray::fromStdString(user.string())).toUtf8().toStdString();
  const std::vector<std::string> userMarks =
      platformFolder
          ? std::vector<std::string>{"libmark_platforms.so"}
          : std::vector<std::string>{"styles/libmark_styles.so", "platformthemes/libmark_platformthemes.so"};
  for (const fs::path& f : lossy == user ? std::vector<fs::path>{user} : std::vector<fs::path>{user, lossy}) {
    if (platformFolder) {
      fs::create_directories(f);
      fs::copy_file(fs::path(OSTREVO_MARK_PLUGINS) / "platforms" / userMarks[0], f / userMarks[0]);
    } else {
      testing_support::PlantMarks(f, {"styles", "platformthemes"});
    }
  }
  // Logging rules in files named relative to the working folder.
  WriteBytes((work / "registro.ini").string(), "[Rules]\nostrevo.conf.debug=false\n");
  fs::create_directories(work / "reglas" / "QtProject");
  WriteBytes((work / "reglas" / "QtProject" / "qtlogging.ini").string(),
             "[Rules]\nostrevo.xdg.debug=false\n");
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
  const std::string named = c.users == Users::InPluginPath ? user.string() : c.mine;
  // The variables the user gives, as the program must have them again.
  std::map<std::string, std::string> given = {{"QT_PLUGIN_PATH", "<unset>"},
                                              {"QT_QPA_PLATFORM_PLUGIN_PATH", "<unset>"},
                                              {"QT_LOGGING_CONF", "<unset>"},
                                              {"XDG_CONFIG_DIRS", "<unset>"}};
  std::vector<std::string> args;
  if (c.users == Users::PlatformFolderInItsVariable)
    given["QT_QPA_PLATFORM_PLUGIN_PATH"] = named;
  else if (c.users == Users::PlatformFolderOnTheCommandLine)
    args = {"-platformpluginpath", named};
  else
    given["QT_PLUGIN_PATH"] = named;
  args.push_back("sigue");  // the program's own, after Qt's
  const bool rulesBelow = c.from == From::APlantedFolder || c.from == From::APlantedFolderItMayNotSearch;
  if (rulesBelow) {
    given["QT_LOGGING_CONF"] = "registro.ini";
    given["XDG_CONFIG_DIRS"] = "reglas";
  }
  std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=0", "OSTREVO_PLUGIN_MARK=" + marks,
                                  "HOME=" + dir_.string()};
  for (const auto& [name, value] : given)
    if (value != "<unset>") env.push_back(name + "=" + value);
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
  const ProbeRun run = RunProgram(program.string(), args, working, env, asAnotherUser);
  ASSERT_EQ(run.status, 0);

  // Qt names the program's folder where it is UTF-8, and then reads its
  // qt.conf, as Qt always does.
  const bool qtNamesIt = win1252::IsUtf8(fs::canonical(folder).string());
  std::set<std::string> loaded;
  for (const std::string& line : Split(ReadBytes(marks), '\n')) loaded.insert(line);
  // Qt names the user's folder where its path, every link followed, is
  // UTF-8 and the user may reach it.
  const bool userReached = c.from != From::APlantedFolderItMayNotSearch || c.users == Users::InPluginPath;
  const bool qtNamesTheUsers = userReached && win1252::IsUtf8(fs::canonical(user).string());
  std::set<std::string> expected;
  if (qtNamesTheUsers)
    for (const std::string& mark : userMarks) expected.insert((fs::canonical(user) / mark).string());
  if (qtNamesIt)
    for (const char* kind : {"generic", "platforminputcontexts"})
      expected.insert((fs::canonical(own) / kind / ("libmark_" + std::string(kind) + ".so")).string());
  EXPECT_EQ(loaded, expected);

  // Qt looks for plugins in its own folder, the user's and the program's.
  std::set<std::string> allowed = {fs::canonical(installed).string()};
  if (qtNamesTheUsers && !platformFolder) allowed.insert(fs::canonical(user).string());
  if (qtNamesIt) allowed.insert({fs::canonical(own).string(), fs::canonical(folder).string()});
  for (const std::string& p : Split(run.said.at("libraryPaths"), '|')) EXPECT_TRUE(allowed.count(p)) << p;

  EXPECT_EQ(run.said.at("workingFolder"), Identity(working));
  for (const auto& [name, value] : given) EXPECT_EQ(run.said.at(name), value) << name;
  EXPECT_EQ(run.said.at("arguments"), "sigue");
  EXPECT_EQ(run.said.at("loggingRules"), c.from == From::APlantedFolder ? "read,read" : ",");
  EXPECT_EQ(run.said.at("sizeSignal"), "caught");
  EXPECT_TRUE(testing_support::FolderTree(work) == workBefore);
}

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"UTF-8 folder, from a planted working folder", kUtf8, Way::Direct, From::APlantedFolder,
       Users::InPluginPath},
      {"folder of bytes, from a planted working folder", kBytes, Way::Direct, From::APlantedFolder,
       Users::InPluginPath},
      {"folder of bytes holding a byte Windows-1252 leaves undefined", "\x81mega", Way::Direct,
       From::APlantedFolder, Users::InPluginPath},
      {"folder whose name holds a backslash", "suite\\real", Way::Direct, From::APlantedFolder,
       Users::InPluginPath},
      {"folder of bytes reached through a link to it", kBytes, Way::ThroughAFolderLink, From::APlantedFolder,
       Users::InPluginPath},
      {"program of a folder of bytes started through a link in the working folder", kBytes,
       Way::ThroughAFileLink, From::APlantedFolder, Users::InPluginPath},
      {"program of a UTF-8 folder started through a link in the working folder", kUtf8, Way::ThroughAFileLink,
       From::APlantedFolder, Users::InPluginPath},
      {"folder of bytes, from the root", kBytes, Way::Direct, From::TheRoot, Users::InPluginPath},
      {"UTF-8 folder, from the root", kUtf8, Way::Direct, From::TheRoot, Users::InPluginPath},
      {"folder of bytes, run by another user from a working folder it may not search", kBytes, Way::Direct,
       From::APlantedFolderItMayNotSearch, Users::InPluginPath},
      {"folder of bytes, run by another user, -platformpluginpath below a working folder it may not search",
       kBytes, Way::Direct, From::APlantedFolderItMayNotSearch, Users::PlatformFolderOnTheCommandLine},
      {"folder of bytes, from itself", kBytes, Way::Direct, From::ItsOwnFolder, Users::InPluginPath},
      {"UTF-8 folder, from itself", kUtf8, Way::Direct, From::ItsOwnFolder, Users::InPluginPath},
      {"folder of bytes, the user's plugin folder below the working folder", kBytes, Way::Direct,
       From::APlantedFolder, Users::BelowTheWorkingFolder},
      {"UTF-8 folder, the user's plugin folder below the working folder", kUtf8, Way::Direct,
       From::APlantedFolder, Users::BelowTheWorkingFolder},
      {"UTF-8 folder, the user's plugin folder named in bytes", kUtf8, Way::Direct, From::APlantedFolder,
       Users::InPluginPath, "work", "\xF1mine"},
      {"folder of bytes, the user's plugin folder named in bytes", kBytes, Way::Direct, From::APlantedFolder,
       Users::InPluginPath, "work", "\xF1mine"}};
  // Each way of naming a plugin folder relative to the working folder, from
  // a UTF-8 folder and a folder of bytes, the working folder's name plain,
  // holding ":", of bytes (that Qt can only spell lossily) or holding "\".
  const std::pair<Users, const char*> ways[] = {
      {Users::BelowTheWorkingFolder, "the user's plugin folder"},
      {Users::PlatformFolderInItsVariable, "the platform plugin folder of QT_QPA_PLATFORM_PLUGIN_PATH"},
      {Users::PlatformFolderOnTheCommandLine, "the platform plugin folder of -platformpluginpath"}};
  const std::pair<const char*, const char*> works[] = {{"work", ""},
                                                       {"tra:bajo", " holding a colon"},
                                                       {"\xF1trabajo", " of bytes"},
                                                       {"tra\\bajo", " holding a backslash"}};
  for (const auto& [users, what] : ways)
    for (const auto& [work, named] : works)
      for (const auto& [folder, program] :
           {std::pair<std::string, const char*>{kUtf8, "UTF-8 folder"}, {kBytes, "folder of bytes"}})
        if (users != Users::BelowTheWorkingFolder || *named != '\0')
          cases.push_back({std::string(program) + ", " + what + " below a working folder" + named, folder,
                           Way::Direct, From::APlantedFolder, users, work});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(, ProgramStart, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char p : info.param.why)
                             name += std::isalnum(static_cast<unsigned char>(p)) ? p : '_';
                           return name;
                         });

}  // namespace
