/*
 * Splits Windows-style command lines, finds program files, starts children and ends them. Spawn
 * does no lookup of its own: it takes a native path such as ResolveProgram returns, and that
 * function's empty "not found" result makes it return -1. Arguments stay in Windows-1252 until
 * Spawn converts them to UTF-8. EndProgram collects the child's exit status itself while it keeps
 * the event loop running.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/base/spawn.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "ui_helpers/process/process.h"

namespace ui {
namespace {

bool IsExecutableFile(const std::string& p) {
  if (p.empty()) return false;
  const posix_io::StatResult st = posix_io::Stat(p);
  // A directory can pass the X_OK test too, so only regular files count.
  return st && S_ISREG(st.st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// "X.exe" may be "X.exe" or "X" here.
std::string WithExeVariants(const std::string& native) {
  std::error_code ec;
  if (IsExecutableFile(native)) return std::filesystem::absolute(native, ec).string();
  // The size test keeps a bare ".exe" from being cut down to an empty name.
  if (native.size() > 4 && win1252::EqualsNoCase(native.substr(native.size() - 4), ".exe")) {
    const std::string bare = native.substr(0, native.size() - 4);
    if (IsExecutableFile(bare)) return std::filesystem::absolute(bare, ec).string();
  }
  return "";
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& cl) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t n = cl.size();
  while (true) {
    while (i < n && (cl[i] == ' ' || cl[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || (cl[i] != ' ' && cl[i] != '\t'))) {
      if (cl[i] == '\\') {
        size_t b = 0;
        while (i < n && cl[i] == '\\') ++b, ++i;
        if (i < n && cl[i] == '"') {
          // Backslashes are special only before a quote: three and a quote give one backslash and
          // a literal quote, while two and a quote give one backslash and leave the quote to
          // toggle quoting below.
          arg.append(b / 2, '\\');
          if (b % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(b, '\\');
        }
        continue;
      }
      if (cl[i] == '"') {
        if (quoted && i + 1 < n && cl[i + 1] == '"') {  // "" inside quotes is one quote
          arg += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += cl[i++];
    }
    // Pushed even when empty, so "" on the command line still yields an argument; an unclosed
    // quote runs to the end.
    out.push_back(arg);
  }
  return out;
}

std::string ResolveProgram(const std::string& program) {
  if (program.empty()) return "";
  // A separator or a drive letter makes it a path, which is never looked up in PATH.
  if (program.find('\\') != std::string::npos || program.find('/') != std::string::npos ||
      (program.size() > 1 && program[1] == ':'))
    return WithExeVariants(ospath::Native(program));
  // The working folder wins over PATH.
  if (std::string here = WithExeVariants(ospath::Native(".\\" + program)); !here.empty()) return here;
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  const std::string name = win1252::ToUtf8(program);
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string dir = p.substr(start, end - start);
    if (!dir.empty()) {
      if (std::string hit = WithExeVariants(ospath::JoinNative(dir, name)); !hit.empty()) return hit;
    }
    start = end + 1;
  }
  return "";
}

pid_t Spawn(const std::string& nativeProgram, const std::vector<std::string>& args, const SpawnOptions& opt) {
  if (nativeProgram.empty()) return -1;
  // The arguments are suite texts; the child reads UTF-8.
  std::vector<std::string> utf8;
  utf8.reserve(args.size());
  for (const auto& a : args) utf8.push_back(win1252::ToUtf8(a));
  spawner::Options options;
  if (opt.stdinFd >= 0) options.in = spawner::FromFd(opt.stdinFd);
  if (opt.stdoutFd >= 0) options.out = spawner::FromFd(opt.stdoutFd);
  if (opt.stderrToNull) options.err = spawner::DevNull();
  options.workDir = opt.workDir;
  return spawner::Start(nativeProgram, utf8, options);
}

void ReapLater(pid_t pid) { spawner::ReapLater(pid); }

bool EndProgram(pid_t pid, int graceMs) {
  // To kill and waitpid, zero or a negative pid means a group of processes, not one child.
  if (pid <= 0) return false;
  // Ended once it is collected here, or is no child of ours any more.
  auto ended = [pid] { return ::waitpid(pid, nullptr, WNOHANG) != 0; };
  auto waitEnd = [&](int ms) {
    const pump::Millis until = pump::Now() + ms;
    while (!ended()) {
      if (pump::Now() >= until) return false;
      pump::ProcessEvents();
      pump::Sleep(20);
    }
    return true;
  };
  // The first wait sends no signal, so SIGKILL comes only after two grace periods.
  if (waitEnd(graceMs)) return true;
  ::kill(pid, SIGTERM);
  if (waitEnd(graceMs)) return true;
  ::kill(pid, SIGKILL);
  spawner::Wait(pid);
  return true;
}

}  // namespace ui
