#include "ui_helpers/process/program_start.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"

namespace ui {
namespace {

// The variables naming files or folders that Qt reads while its
// application is constructed: its plugin folders, its logging rules, the
// X server's key, and the XDG folders where Qt looks for its logging rules
// and makes its runtime folder.  A list holds folders separated by ":".
struct PathVariable {
  const char* name;
  bool list;
  bool pluginFolders;
};
constexpr PathVariable kQtPathVariables[] = {
    {"QT_PLUGIN_PATH", true, true},    {"QT_QPA_PLATFORM_PLUGIN_PATH", false, true},
    {"QT_LOGGING_CONF", false, false}, {"XAUTHORITY", false, false},
    {"XDG_CONFIG_HOME", false, false}, {"XDG_CONFIG_DIRS", true, false},
    {"XDG_DATA_HOME", false, false},   {"XDG_DATA_DIRS", true, false},
    {"XDG_CACHE_HOME", false, false},  {"XDG_RUNTIME_DIR", false, false}};

// What the start left to do once Qt has found its folders: come back to
// the working folder, give the user's variables back, and, where the
// working folder could not be searched (Qt then takes it for the
// program's but cannot look into it), keep Qt from looking into it should
// it become searchable later.
struct Aside {
  bool pending = false;
  bool unsearchable = false;
  int workingFolder = -1;
  std::vector<std::pair<std::string, std::string>> variables;
  // The command line's words Qt takes in place of the user's; Qt drops
  // them from the command line as it reads them, and may keep pointers.
  std::list<std::string> arguments;
};
Aside g_aside;

void Tell(const char* text) {
  const std::string name = win1252::ToUtf8(ospath::ProgramName());
  std::fprintf(stderr, "%s: %s\n", name.empty() ? "Ostrevo" : name.c_str(), text);
}

// Whether Qt names the program's file as the file system does, and so takes
// the program's own folder for it.  Qt finds it from the same link.
bool QtNamesTheProgramsFolder() {
  const std::string file = ospath::ProgramFile();
  if (file.empty()) return false;
  const QString seen = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  return !seen.isEmpty() && QFile::encodeName(seen).toStdString() == file;
}

// Whether Qt can look for plugins in the folder: Qt names a plugin folder,
// and each plugin in it, by its path with every link followed, in UTF-8
// only; a path of other bytes it would spell with U+FFFD, naming another
// folder, one the user never named.
bool QtNamesThePluginFolder(const std::string& path) {
  if (!win1252::IsUtf8(path)) return false;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return false;
  const bool named = win1252::IsUtf8(real);
  std::free(real);
  return named;
}

// How Qt is given one file or folder that the user names for it, while Qt
// is constructed: a relative one below `working` (a path of the working
// folder, holding no ":"; empty where Qt is constructed in the working
// folder itself).  None for a plugin folder Qt could not name, that Qt
// then does without.
std::optional<std::string> EntryForQt(const std::string& entry, bool pluginFolder,
                                      const std::string& working) {
  if (entry.empty()) return entry;
  std::string path = entry.front() == '/' || working.empty() ? entry : working + "/" + entry;
  if (pluginFolder && !QtNamesThePluginFolder(path)) return std::nullopt;
  return path;
}

std::string ValueForQt(const std::string& value, const PathVariable& v, const std::string& working) {
  std::string out;
  bool first = true;
  size_t from = 0;
  for (;;) {
    const size_t end = v.list ? value.find(':', from) : std::string::npos;
    const std::optional<std::string> entry =
        EntryForQt(value.substr(from, end == std::string::npos ? std::string::npos : end - from),
                   v.pluginFolders, working);
    if (entry) {
      out += (first ? "" : ":") + *entry;
      first = false;
    }
    if (end == std::string::npos) return out;
    from = end + 1;
  }
}

// The platform Qt starts on unless its command line names one: the
// user's, or Qt's own choice (X, but Wayland first in a Wayland session
// other than GNOME's).  Qt reads some options on X only.
std::string QtsPlatform() {
  const char* chosen = ::getenv("QT_QPA_PLATFORM");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  auto lowered = [](const char* name) {
    const char* v = ::getenv(name);
    return win1252::Lower(v == nullptr ? "" : v);
  };
  if (lowered("XDG_SESSION_TYPE") != "wayland" ||
      lowered("XDG_CURRENT_DESKTOP").find("gnome") != std::string::npos ||
      lowered("XDG_SESSION_DESKTOP").find("gnome") != std::string::npos)
    return "xcb";
  return "wayland;xcb";
}

// The places on the command line of the folders that Qt is to look for its
// platform plugin in ("-platformpluginpath DIR"), read as Qt reads its
// options when constructed: a word that an option of Qt's takes is no
// option itself.
std::vector<int> PlatformPluginFolderArguments(int argc, char** argv) {
  std::vector<int> places;
  std::string platform = QtsPlatform();
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr || argv[i][0] != '-') continue;
    const std::string_view option = argv[i][1] == '-' ? argv[i] + 1 : argv[i];
    const bool onX = platform.rfind("xcb", 0) == 0;
    if (option == "-platformpluginpath") {
      if (++i < argc) places.push_back(i);
    } else if (option == "-platform") {
      if (++i < argc) platform = argv[i] == nullptr ? "" : argv[i];
    } else if (option == "-platformtheme" || option == "-qwindowgeometry" || option == "-qwindowtitle" ||
               option == "-qwindowicon" ||
               (onX && (option == "-geometry" || option == "-title" || option == "-icon"))) {
      ++i;
    }
  }
  return places;
}

// Gives Qt, for its construction, every file and folder the user names for
// it in its variables and on its command line as `EntryForQt` has it; the
// user's variables are kept to be given back.
void GiveQtTheUsersPaths(int argc, char** argv, const std::string& working) {
  for (const PathVariable& v : kQtPathVariables) {
    const char* value = ::getenv(v.name);
    if (value == nullptr) continue;
    const std::string forQt = ValueForQt(value, v, working);
    if (forQt == value) continue;
    g_aside.variables.emplace_back(v.name, value);
    ::setenv(v.name, forQt.c_str(), 1);
  }
  if (argv == nullptr) return;
  for (const int i : PlatformPluginFolderArguments(argc, argv)) {
    if (argv[i] == nullptr) continue;
    std::string forQt = EntryForQt(argv[i], true, working).value_or(std::string());
    if (forQt == argv[i]) continue;
    argv[i] = g_aside.arguments.emplace_back(std::move(forQt)).data();
  }
}

void GiveTheVariablesBack() {
  for (const auto& [name, value] : g_aside.variables) ::setenv(name.c_str(), value.c_str(), 1);
  g_aside.variables.clear();
}

// Called inside the QApplication's construction, once Qt has its platform:
// Qt's configuration and plugin folders are found and kept from here on.
void AfterQtFoundItsFolders() {
  if (!g_aside.pending) return;
  g_aside.pending = false;
  (void)QCoreApplication::libraryPaths();
  (void)QLibraryInfo::path(QLibraryInfo::PrefixPath);
  if (g_aside.unsearchable) QCoreApplication::removeLibraryPath(QDir::currentPath());
  bool back = true;
  if (g_aside.workingFolder >= 0) {
    back = ::fchdir(g_aside.workingFolder) == 0;
    ::close(g_aside.workingFolder);
    g_aside.workingFolder = -1;
  }
  GiveTheVariablesBack();
  if (!back) {
    // Its files would be looked for in Qt's folder instead.
    Tell("no se puede volver a la carpeta de trabajo; el programa se cierra sin leer ni grabar nada.");
    std::_Exit(1);
  }
}

void AwaitQt() {
  g_aside.pending = true;
  qAddPreRoutine(AfterQtFoundItsFolders);
}

}  // namespace

bool PrepareProgramStart(int argc, char** argv) {
  posix_io::FailWritesPastTheSizeLimit();
  // Once the application is there, Qt has chosen its folders already.
  if (QCoreApplication::instance() || g_aside.pending) return true;
  if (QtNamesTheProgramsFolder()) {
    // Qt is constructed in the working folder, and finds the user's
    // relative paths below it itself.
    GiveQtTheUsersPaths(argc, argv, std::string());
    if (!g_aside.variables.empty()) AwaitQt();
    return true;
  }
  posix_io::UniqueFd working(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!working && errno != EACCES) {
    Tell("no se puede conservar la carpeta de trabajo; el programa se cierra sin leer ni grabar nada.");
    return false;
  }
  if (!working || ::fchdir(working.get()) != 0) {
    // A working folder this user may not search, which Qt cannot read
    // either, and which no start could come back to.  Nothing below it
    // can be named either.
    GiveQtTheUsersPaths(argc, argv, std::string());
    g_aside.unsearchable = true;
    AwaitQt();
    return true;
  }
  // The working folder by its descriptor, whatever its name holds (":",
  // bytes Qt cannot name) and wherever it is moved meanwhile.
  GiveQtTheUsersPaths(argc, argv, "/proc/self/fd/" + std::to_string(working.get()));
  bool inQtsFolder = false;
  for (const auto which : {QLibraryInfo::PluginsPath, QLibraryInfo::PrefixPath}) {
    const QString folder = QLibraryInfo::path(which);
    if (!folder.isEmpty() && ::chdir(QFile::encodeName(folder).constData()) == 0) {
      inQtsFolder = true;
      break;
    }
  }
  if (!inQtsFolder) {
    GiveTheVariablesBack();
    Tell(
        "no se encuentra la carpeta de los componentes de Qt; el programa se cierra sin leer ni grabar "
        "nada.");
    return false;
  }
  g_aside.workingFolder = working.release();
  AwaitQt();
  return true;
}

}  // namespace ui
