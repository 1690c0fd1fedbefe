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
#include <string>
#include <utility>
#include <vector>

#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"

namespace ui {
namespace {

// The variables naming files or folders that Qt reads while its
// application is constructed (QT_PLUGIN_PATH a list of folders).
struct PathVariable {
  const char* name;
  bool list;
};
constexpr PathVariable kQtPathVariables[] = {{"QT_PLUGIN_PATH", true},
                                             {"QT_QPA_PLATFORM_PLUGIN_PATH", false},
                                             {"QT_LOGGING_CONF", false},
                                             {"XAUTHORITY", false}};

// What the start left to do once Qt has found its folders: come back to
// the working folder and give the user's variables back; or, where the
// working folder could not be searched (Qt then takes it for the
// program's but cannot look into it), keep Qt from looking into it should
// it become searchable later.
struct Aside {
  bool pending = false;
  bool unsearchable = false;
  int workingFolder = -1;
  std::vector<std::pair<std::string, std::string>> variables;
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

// The working folder's native path, "" when it has none (removed).
std::string WorkingFolder() {
  std::string path(256, '\0');
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE || path.size() >= (size_t{1} << 20)) return std::string();
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

// The value with each relative folder (of a list, each entry) below
// `working`.
std::string BelowTheWorkingFolder(const std::string& value, bool list, const std::string& working) {
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t end = list ? value.find(':', from) : std::string::npos;
    const std::string entry = value.substr(from, end == std::string::npos ? std::string::npos : end - from);
    out += entry.empty() || entry.front() == '/' ? entry : working + "/" + entry;
    if (end == std::string::npos) return out;
    out += ':';
    from = end + 1;
  }
}

// Called inside the QApplication's construction, once Qt has its platform:
// Qt's configuration and plugin folders are found and kept from here on.
void AfterQtFoundItsFolders() {
  if (!g_aside.pending) return;
  g_aside.pending = false;
  (void)QCoreApplication::libraryPaths();
  (void)QLibraryInfo::path(QLibraryInfo::PrefixPath);
  if (g_aside.unsearchable) {
    QCoreApplication::removeLibraryPath(QDir::currentPath());
    return;
  }
  const bool back = ::fchdir(g_aside.workingFolder) == 0;
  ::close(g_aside.workingFolder);
  g_aside.workingFolder = -1;
  for (const auto& [name, value] : g_aside.variables) ::setenv(name.c_str(), value.c_str(), 1);
  g_aside.variables.clear();
  if (!back) {
    // Its files would be looked for in Qt's folder instead.
    Tell("no se puede volver a la carpeta de trabajo; el programa se cierra sin leer ni grabar nada.");
    std::_Exit(1);
  }
}

}  // namespace

bool PrepareProgramStart() {
  posix_io::FailWritesPastTheSizeLimit();
  // Once the application is there, Qt has chosen its folders already.
  if (QCoreApplication::instance() || g_aside.pending || QtNamesTheProgramsFolder()) return true;
  posix_io::UniqueFd working(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!working && errno != EACCES) {
    Tell("no se puede conservar la carpeta de trabajo; el programa se cierra sin leer ni grabar nada.");
    return false;
  }
  if (!working || ::fchdir(working.get()) != 0) {
    // A working folder this user may not search, which Qt cannot read
    // either, and which no start could come back to.
    g_aside.pending = g_aside.unsearchable = true;
    qAddPreRoutine(AfterQtFoundItsFolders);
    return true;
  }
  const std::string workingPath = WorkingFolder();
  std::vector<std::pair<std::string, std::string>> variables;
  if (!workingPath.empty()) {
    for (const PathVariable& v : kQtPathVariables) {
      const char* value = ::getenv(v.name);
      if (value == nullptr) continue;
      const std::string below = BelowTheWorkingFolder(value, v.list, workingPath);
      if (below == value) continue;
      variables.emplace_back(v.name, value);
      ::setenv(v.name, below.c_str(), 1);
    }
  }
  bool inQtsFolder = false;
  for (const auto which : {QLibraryInfo::PluginsPath, QLibraryInfo::PrefixPath}) {
    const QString folder = QLibraryInfo::path(which);
    if (!folder.isEmpty() && ::chdir(QFile::encodeName(folder).constData()) == 0) {
      inQtsFolder = true;
      break;
    }
  }
  if (!inQtsFolder) {
    for (const auto& [name, value] : variables) ::setenv(name.c_str(), value.c_str(), 1);
    Tell(
        "no se encuentra la carpeta de los componentes de Qt; el programa se cierra sin leer ni grabar "
        "nada.");
    return false;
  }
  g_aside.pending = true;
  g_aside.workingFolder = working.release();
  g_aside.variables = std::move(variables);
  qAddPreRoutine(AfterQtFoundItsFolders);
  return true;
}

}  // namespace ui
