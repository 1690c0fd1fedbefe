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

#include "apps/network_agent/updates/agent_files.h"
#include "apps/network_agent/updates/update_protocol.h"
#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "ui_helpers/process/process.h"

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

// Runs the tool and waits for it at most limitSeconds, keeping what it
// prints when `out` is given.  Its exit code, or -1 when it could not start
// or was ended at the limit.
int Run(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
        int limitSeconds, std::string* out) {
  posix_io::UniqueFd readEnd, writeEnd;
  if (out && !posix_io::MakePipe(readEnd, writeEnd)) return -1;
  ui::SpawnOptions opt;
  opt.workDir = workDir;
  opt.stderrToNull = true;
  if (out) opt.stdoutFd = writeEnd.get();
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = ui::Spawn(program, argv, opt);
  writeEnd.reset();  // the child's end
  if (pid <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  int status = 0;
  bool done = false, readOpen = out != nullptr;
  while (!done) {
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
    } else if (std::chrono::steady_clock::now() >= end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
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
  std::vector<std::string> args = {"-q", "-X", "-D", win1252::FromUtf8(fs::absolute(target).string())};
  size_t files = 0;
  for (const auto& e : ospath::ListFolder(dir)) {
    if (e.isDir) continue;
    for (const auto& m : masks) {
      if (ospath::MaskMatch(m, e.name)) {
        args.push_back("./" + e.name);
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
                      std::vector<std::string>& refused, int limitSeconds) {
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
  if (unzip.empty() || dir.empty() || source.empty() || !fs::is_regular_file(source, ec)) return unreadable();
  const std::string abs = win1252::FromUtf8(fs::absolute(source).string());

  // Every name first (as unzip prints them, native): one that would land
  // outside the folder refuses all.
  std::string names;
  if (Run(unzip, {"-Z1", abs}, dir, limitSeconds, &names) != 0) return unreadable();
  std::vector<std::string> wanted;
  size_t pos = 0;
  while (pos < names.size()) {
    size_t nl = names.find('\n', pos);
    if (nl == std::string::npos) nl = names.size();
    const std::string native = names.substr(pos, nl - pos);
    pos = nl + 1;
    if (native.empty()) continue;
    const std::string name = win1252::FromUtf8(native);
    if (!IsSafeRelativeName(name)) {
      message =
          win1252::FromUtf8("El archivo " + win1252::ToUtf8(shown) + " contiene el nombre \"" + native +
                            "\", que quedaría fuera de la carpeta del sistema. No se ha restaurado nada.");
      refused.clear();
      return false;
    }
    const bool top = name.find_first_of("/\\") == std::string::npos;
    const bool matches = std::any_of(masks.begin(), masks.end(),
                                     [&](const std::string& m) { return ospath::MaskMatch(m, name); });
    if (top && matches)
      wanted.push_back(name);
    else
      refused.push_back(name);
  }
  if (wanted.empty()) return true;

  // Only those names are unpacked, aside, then each one renamed into place.
  std::string aside = dir + "/.restaurar-XXXXXX";
  if (!::mkdtemp(aside.data())) return unreadable();
  std::vector<std::string> args = {"-o", "-qq", abs};
  for (const auto& n : wanted) args.push_back(LiteralPattern(n));
  args.insert(args.end(), {"-d", win1252::FromUtf8(aside)});
  const int code = Run(unzip, args, dir, limitSeconds, nullptr);
  bool ok = code == 0 || code == 1;  // 1: warnings only
  for (size_t i = 0; ok && i < wanted.size(); ++i) {
    const std::string& name = wanted[i];
    const fs::path unpacked = fs::path(aside) / win1252::ToUtf8(name);
    // A link or anything else that is no ordinary file stays out.
    if (!fs::is_regular_file(fs::symlink_status(unpacked, ec))) {
      if (std::find(refused.begin(), refused.end(), name) == refused.end()) refused.push_back(name);
      continue;
    }
    const std::string target = ospath::Native(ospath::SuiteForm(dir) + "\\" + name);
    if (target.empty() || ::chmod(unpacked.c_str(), 0644) != 0) {
      ok = false;
      break;
    }
    if (::rename(unpacked.c_str(), target.c_str()) != 0 && !ReplaceWithCopy(unpacked.string(), target))
      ok = false;
  }
  fs::remove_all(aside, ec);
  if (!ok) return unreadable();
  return true;
}

}  // namespace updates
