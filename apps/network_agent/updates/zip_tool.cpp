#include "apps/network_agent/updates/zip_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <unordered_map>

#include "apps/network_agent/updates/agent_files.h"
#include "apps/network_agent/updates/logic/update_protocol.h"
#include "apps/network_agent/updates/logic/zip_directory.h"
#include "apps/network_agent/updates/restore_place.h"
#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/base/spawn.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"

namespace updates {
namespace {

namespace fs = std::filesystem;

// The system's own tool, never one of that name in the suite folder.
std::string SystemTool(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/bin/"}) {
    const std::string p = dir + name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

// Run's answer for a run that `keepGoing` ended.
constexpr int kStopped = -2;

// Runs the tool with its arguments as they are (native: names as the
// archive's tool reads and prints them) and waits for it at most
// limitSeconds, keeping what it prints when `out` is given; `keepGoing`, when given, is asked on every
// turn of the wait and ends the run (kStopped) when it answers false.  Its
// exit code, or -1 when it could not start or was ended at the limit.
int Run(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
        int limitSeconds, std::string* out, const std::function<bool()>& keepGoing = {}) {
  posix_io::UniqueFd readEnd, writeEnd;
  if (out && !posix_io::MakePipe(readEnd, writeEnd)) return -1;
  spawner::Options opt;
  opt.workDir = workDir;
  opt.err = spawner::DevNull();
  if (out) opt.out = spawner::FromFd(writeEnd.get());
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = spawner::Start(program, argv, opt);
  writeEnd.reset();  // the child's end
  if (pid <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  int status = 0;
  bool done = false, readOpen = out != nullptr;
  while (!done) {
    // The window keeps its events while the tool runs: the action that
    // runs it keeps the user from starting another meanwhile.
    pump::ProcessEvents();
    if (readOpen) {
      pollfd p{readEnd.get(), POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        char buf[4096];
        const ssize_t n = ::read(readEnd.get(), buf, sizeof buf);
        if (n > 0)
          out->append(buf, static_cast<size_t>(n));
        else
          readOpen = false;
      }
    } else {
      ::usleep(10000);
    }
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      done = true;
    } else if (const bool stop = keepGoing && !keepGoing(); stop || std::chrono::steady_clock::now() >= end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return stop ? kStopped : -1;
    }
  }
  // What it printed before it ended.
  while (readOpen) {
    char buf[4096];
    const ssize_t n = ::read(readEnd.get(), buf, sizeof buf);
    if (n <= 0) break;
    out->append(buf, static_cast<size_t>(n));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// unzip reads the names it is given as patterns: each "*", "?" and "["
// stands for itself inside brackets.
std::string LiteralPattern(const std::string& name) {
  std::string p;
  for (const char c : name) {
    if (c == '*' || c == '?' || c == '[')
      p += std::string("[") + c + "]";
    else
      p += c;
  }
  return p;
}

// The bytes of the ordinary files under `folder`, and the largest of them.
struct Unpacked {
  std::uint64_t total = 0, largest = 0;
  std::string largestName;  // native, relative to the folder
};
Unpacked Measure(const std::string& folder) {
  Unpacked u;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const std::uint64_t size = it->file_size(ec);
    if (ec) continue;
    u.total += size;
    if (size > u.largest) {
      u.largest = size;
      u.largestName = fs::relative(it->path(), folder, ec).string();
    }
  }
  return u;
}

// An archive that holds no file a restore writes, in UTF-8.
std::string NothingToRestore(const std::string& shown, const std::vector<std::string>& masks) {
  std::string kinds;
  for (size_t i = 0; i < masks.size(); ++i)
    kinds += (i == 0 ? "" : i + 1 == masks.size() ? " o " : ", ") + win1252::ToUtf8(masks[i]);
  return "El archivo " + win1252::ToUtf8(shown) + " no contiene ningún fichero de configuración (" + kinds +
         ") en su raíz.";
}

std::string FolderNative(const std::string& folder) {
  std::string n = ospath::Native(folder);
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  return n;
}

}  // namespace

bool ZipTool::Add(const std::string& archive, const std::string& folder,
                  const std::vector<std::string>& masks, int limitSeconds) {
  const std::string zip = SystemTool("zip");
  const std::string dir = FolderNative(folder);
  const std::string target = ospath::Native(archive);
  if (zip.empty() || dir.empty() || target.empty()) return false;
  std::vector<std::string> args = {"-q", "-X", "-D", fs::absolute(target).string()};
  size_t files = 0;
  for (const auto& e : ospath::ListFolder(dir)) {
    if (e.isDir) continue;
    for (const auto& m : masks) {
      if (ospath::MaskMatch(m, e.name)) {
        args.push_back("./" + win1252::ToUtf8(e.name));
        ++files;
        break;
      }
    }
  }
  if (files == 0) return false;
  return Run(zip, args, dir, limitSeconds, nullptr) == 0;
}

bool ZipTool::Extract(const std::string& archive, const std::string& folder,
                      const std::vector<std::string>& masks, std::string& message,
                      std::vector<std::string>& refused, int limitSeconds, std::uint64_t limitBytes,
                      std::size_t limitFiles) {
  refused.clear();
  const std::string unzip = SystemTool("unzip");
  const std::string dir = FolderNative(folder);
  const std::string source = ospath::Native(archive);
  std::error_code ec;
  const std::string shown = archive.substr(archive.find_last_of("\\/") + 1);
  auto unreadable = [&] {
    message = win1252::FromUtf8("No pudo leerse el archivo " + win1252::ToUtf8(shown) +
                                ": no es un archivo zip válido o está incompleto. No se ha restaurado nada.");
    return false;
  };
  auto refuse = [&](const std::string& why) {
    message = win1252::FromUtf8(why + " No se ha restaurado nada.");
    refused.clear();
    return false;
  };
  if (unzip.empty() || dir.empty() || source.empty() || !fs::is_regular_file(source, ec)) return unreadable();
  const std::string abs = fs::absolute(source).string();

  // The archive's own directory tells what unzip does not say plainly: an
  // empty archive, and entries sealed with a password or that are links.
  const std::optional<std::vector<ZipEntry>> directory = ReadZipDirectory(source);
  if (!directory) return unreadable();
  if (directory->empty()) return refuse("El archivo " + win1252::ToUtf8(shown) + " está vacío.");
  if (directory->size() > limitFiles)
    return refuse("El archivo " + win1252::ToUtf8(shown) + " contiene más de " + std::to_string(limitFiles) +
                  " ficheros, más que cualquier configuración.");

  // Every name first (as unzip prints them, native, in the directory's
  // order): one that would land outside the folder refuses all.  unzip
  // unpacks each file under the name it prints; the suite's name of it is
  // that one, or for a name a DOS or Windows tool stored, the archive's
  // bytes read in that system's code page (unzip turns them into Latin-1).
  std::string names;
  if (Run(unzip, {"-Z1", abs}, dir, limitSeconds, &names) != 0) return unreadable();
  struct Wanted {
    std::string name, native;
  };
  std::vector<Wanted> wanted;
  // By their upper case (the folder's names match without regard to
  // case), and by the name unzip writes: the first spelling.
  std::unordered_map<std::string, std::string> candidates, unpackedAs;
  size_t pos = 0, index = 0;
  while (pos < names.size()) {
    size_t nl = names.find('\n', pos);
    if (nl == std::string::npos) nl = names.size();
    const std::string native = names.substr(pos, nl - pos);
    pos = nl + 1;
    if (native.empty()) continue;
    if (index >= directory->size()) return unreadable();
    const ZipEntry& entry = (*directory)[index++];
    const std::string name = entry.dosName ? DosNameText(entry.name) : win1252::FromUtf8(native);
    if (!IsSafeRelativeName(name)) {
      message = win1252::FromUtf8(
          "El archivo " + win1252::ToUtf8(shown) + " contiene el nombre \"" + win1252::ToUtf8(name) +
          "\", que quedaría fuera de la carpeta del sistema. No se ha restaurado nada.");
      refused.clear();
      return false;
    }
    const bool top = name.find_first_of("/\\") == std::string::npos;
    const bool matches = std::any_of(masks.begin(), masks.end(),
                                     [&](const std::string& m) { return ospath::MaskMatch(m, name); });
    if (!top || !matches) {
      refused.push_back(name);
      continue;
    }
    // Two entries that land on one file (a link among them; the folder's
    // names match without regard to case; unzip writes two names of a DOS
    // tool the same): which one is the configuration is unknown.
    const auto [first, isNew] = candidates.try_emplace(win1252::Upper(name), name);
    const auto [firstUnpacked, isNewUnpacked] = unpackedAs.try_emplace(native, name);
    if (!isNew || !isNewUnpacked)
      return refuse("El archivo " + win1252::ToUtf8(shown) + " contiene más de una vez el fichero " +
                    win1252::ToUtf8(isNew ? firstUnpacked->second : first->second) +
                    ": no se sabe cuál restaurar.");
    if (entry.encrypted)
      return refuse("El fichero " + win1252::ToUtf8(name) + " del archivo " + win1252::ToUtf8(shown) +
                    " está protegido con contraseña y no puede restaurarse.");
    // A link stays out, as everything that is no ordinary file.
    if (entry.link) {
      refused.push_back(name);
      continue;
    }
    wanted.push_back({name, native});
  }
  if (index != directory->size()) return unreadable();
  if (wanted.empty()) return refuse(NothingToRestore(shown, masks));

  // Only those names are unpacked, aside, then each one renamed into place.
  std::string aside = dir + "/.restaurar-XXXXXX";
  if (!::mkdtemp(aside.data())) return unreadable();
  const std::string unpackDir = aside + "/contenido";
  const std::string keptDir = aside + "/anteriores";
  if (!fs::create_directory(unpackDir, ec) || !fs::create_directory(keptDir, ec)) {
    fs::remove_all(aside, ec);
    return unreadable();
  }
  std::vector<std::string> args = {"-o", "-qq", abs};
  for (const auto& w : wanted) args.push_back(LiteralPattern(w.native));
  args.insert(args.end(), {"-d", unpackDir});
  // The sizes an archive declares may lie: what lands on disk is measured
  // while unzip writes it.  The run ends once one file passes the limit, or
  // the others together do, so that a file over it is the one named
  // whenever the measure falls; the whole is judged when the run ends.
  const int code = Run(unzip, args, dir, limitSeconds, nullptr, [&] {
    const Unpacked u = Measure(unpackDir);
    return u.largest <= limitBytes && u.total - u.largest <= limitBytes;
  });
  if (const Unpacked u = Measure(unpackDir); code == kStopped || u.total > limitBytes) {
    fs::remove_all(aside, ec);
    const std::string mb = std::to_string(limitBytes >> 20) + " MB";
    // Named as the suite names it.
    const auto largest = std::find_if(wanted.begin(), wanted.end(),
                                      [&](const Wanted& w) { return w.native == u.largestName; });
    const std::string largestName = largest != wanted.end() ? win1252::ToUtf8(largest->name) : u.largestName;
    if (u.largest > limitBytes)
      message = win1252::FromUtf8("El fichero " + largestName + " del archivo " + win1252::ToUtf8(shown) +
                                  " ocupa más de " + mb +
                                  " descomprimido, más que cualquier fichero de configuración. No se ha "
                                  "restaurado nada.");
    else
      message =
          win1252::FromUtf8("Los ficheros del archivo " + win1252::ToUtf8(shown) + " ocupan más de " + mb +
                            " descomprimidos, más que cualquier configuración. No se ha restaurado nada.");
    refused.clear();
    return false;
  }
  if (code != 0 && code != 1) {  // 1: warnings only
    fs::remove_all(aside, ec);
    return unreadable();
  }

  // Each file replaced is kept aside until every one is in place, and put
  // back when one cannot be placed: a restore is whole or nothing, also as
  // the next start finds one that was cut short.
  std::vector<RestoredFile> files;
  files.reserve(wanted.size());
  for (const auto& w : wanted) files.push_back({w.name, (fs::path(unpackDir) / w.native).string()});
  const PlaceResult placing = PlaceRestoredFiles(dir, aside, files);
  for (const std::string& name : placing.skipped)
    if (std::find(refused.begin(), refused.end(), name) == refused.end()) refused.push_back(name);
  if (placing.outcome == PlaceResult::Outcome::Busy)
    return refuse("Otra copia de Quorvin está restaurando ficheros en la carpeta del sistema.");
  if (placing.outcome == PlaceResult::Outcome::NotPlaced) {
    message = win1252::FromUtf8("El fichero " + win1252::ToUtf8(placing.notPlaced) + " del archivo " +
                                win1252::ToUtf8(shown) +
                                " no pudo ponerse en la carpeta del sistema. No se ha restaurado nada.");
    return false;
  }
  // Nothing that unzip gave was an ordinary file to put in place.
  if (placing.placed == 0) return refuse(NothingToRestore(shown, masks));
  return true;
}

}  // namespace updates
