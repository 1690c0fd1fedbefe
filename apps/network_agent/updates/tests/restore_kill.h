#pragma once
// A restore of many files run in a child process and killed (SIGKILL) at a
// step of its placing, and the suite folder's contents to compare before
// and after: the agent's next start must find them all old or all new.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/network_agent/updates/restore_place.h"
#include "apps/network_agent/updates/zip_tool.h"
#include "core/base/event_pump.h"
#include "core/files/os_path.h"
#include "test_support/file_bytes.h"

namespace restore_kill {

namespace fs = std::filesystem;

// Every entry of the folder but the restore's aside folders, by name: the
// bytes of a file, the target of a link, the kind of anything else (never
// opened).
inline std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".restaurar-", 0) == 0 || name.rfind(".restaurado-", 0) == 0) continue;
    const fs::file_status st = e.symlink_status();
    if (fs::is_symlink(st))
      out[name] = "link:" + fs::read_symlink(e.path()).string();
    else if (fs::is_regular_file(st))
      out[name] = "file:" + ReadBytes(e.path().string());
    else
      out[name] = fs::is_fifo(st) ? "fifo" : "other";
  }
  return out;
}

inline std::vector<std::string> AsideFolders(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (const std::string name = e.path().filename().string();
        name.rfind(".restaurar-", 0) == 0 || name.rfind(".restaurado-", 0) == 0)
      out.push_back(e.path().string());
  return out;
}

// A suite folder of `count` settings files and a few neighbours (a name
// outside ASCII, a link, a FIFO, a file the archive does not bring), and
// an archive, made by the backup's own zip, that brings a new version of
// each settings file, the link's and the FIFO's names as files, and some
// files the folder lacks.  `expected` gets the folder as a whole restore
// leaves it.
struct Restore {
  std::string archive;
  std::map<std::string, std::string> before, after;
  size_t files = 0;  // the archive's
};
// `more`: other files, by name, before and after ("" before: none).
// Takes away, from the restore cut short in `aside`, the unpacked file
// that was to be placed last and is still waiting (the unpacked files lie
// under the order of their entries, and are placed in that order).
inline bool LoseTheLastFileToPlace(const std::string& aside) {
  namespace fs = std::filesystem;
  std::optional<unsigned long> last;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(aside + "/contenido", ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!last || std::stoul(name) > *last) last = std::stoul(name);
  }
  return last && fs::remove(aside + "/contenido/" + std::to_string(*last), ec);
}

// The names of the files an archive brings, of a restore made here: each
// of them differs before and after.
inline std::vector<std::string> Brought(const Restore& r) {
  std::vector<std::string> names;
  for (const auto& [name, v] : r.after)
    if (const auto b = r.before.find(name); b == r.before.end() || b->second != v) names.push_back(name);
  return names;
}

// The folder as it is, and an archive (made by the backup's own zip) that
// brings these files, each (name on disk) with its bytes before ("" none)
// and after.  `after` gets the folder as a whole restore leaves it, as far
// as the bytes go (Quorvin.ini gets this installation's fingerprints).
inline Restore MakeArchive(
    const std::string& suite, const std::string& work, const std::string& archiveName,
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& files) {
  fs::create_directories(suite);
  const std::string fresh = work + "/" + archiveName + ".nuevos";
  fs::create_directories(fresh);
  Restore r;
  for (const auto& [name, v] : files) {
    if (!v.first.empty()) WriteBytes(suite + "/" + name, v.first);
    WriteBytes(fresh + "/" + name, v.second);
    ++r.files;
  }
  r.archive = work + "/" + archiveName;
  updates::ZipTool::Add(ospath::SuiteForm(r.archive), ospath::SuiteForm(fresh), {"*.ini", "*.dbs"});
  r.before = Contents(suite);
  r.after = r.before;
  for (const auto& [n, v] : Contents(fresh)) r.after[n] = v;
  return r;
}

inline Restore MakeSuiteAndArchive(
    const std::string& suite, const std::string& work, int count,
    const std::map<std::string, std::pair<std::string, std::string>>& more = {}) {
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> files;
  char name[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "f%05d.ini", i);
    files.push_back(
        {name,
         {"[S]\r\nk=viejo " + std::to_string(i) + "\r\n", "[S]\r\nk=nuevo " + std::to_string(i) + "\r\n"}});
  }
  for (int i = 0; i < 20; ++i) {
    std::snprintf(name, sizeof name, "agregado%02d.dbs", i);
    files.push_back({name, {"", "000" + std::to_string(i)}});
  }
  files.push_back({"Configuración.ini", {"viejo", "nuevo"}});
  for (const auto& m : more) files.push_back(m);
  // A link and a FIFO, whose names the archive brings as files, and a
  // file it does not bring.
  fs::create_directories(suite);
  fs::create_symlink("f00001.ini", suite + "/Enlace.ini");
  files.push_back({"Enlace.ini", {"", "nuevo enlace"}});
  ::mkfifo((suite + "/Tuberia.ini").c_str(), 0644);
  files.push_back({"Tuberia.ini", {"", "nueva tuberia"}});
  WriteBytes(suite + "/Notas.txt", "mias");
  return MakeArchive(suite, work, "respaldo.zip", files);
}

struct Point {
  updates::PlaceStep step;
  size_t index = 0;
  int nth = 1;  // the step's first time, or a later one (a second placing)
};

// A step of a placing or of a start's recovery (`body`) run in a child
// process that stops at `pauseAt` (a step of `failAt` failing first, when
// given) and waits there, alive, until it is killed or let go on.
class StoppedChild {
 public:
  StoppedChild(const std::function<bool()>& body, Point pauseAt, std::optional<Point> failAt = std::nullopt) {
    int told[2], go[2];
    if (::pipe(told) != 0) return;
    if (::pipe(go) != 0) {
      ::close(told[0]);
      ::close(told[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(told[0]);
      ::close(go[1]);
      pump::SetEventPump({});  // no window in the child
      int seen = 0;
      updates::SetPlaceStepHook([&](updates::PlaceStep s, size_t i) {
        if (failAt && s == failAt->step && i == failAt->index) return false;
        if (s == pauseAt.step && i == pauseAt.index && ++seen == pauseAt.nth) {
          (void)!::write(told[1], "x", 1);
          char c;
          while (::read(go[0], &c, 1) != 0) {
          }
        }
        return true;
      });
      ::_exit(body() ? 0 : 1);
    }
    ::close(told[1]);
    ::close(go[0]);
    go_ = go[1];
    pollfd p{told[0], POLLIN, 0};
    char c = 0;
    stopped_ = pid_ > 0 && ::poll(&p, 1, 120000) > 0 && ::read(told[0], &c, 1) == 1;
    ::close(told[0]);
  }
  ~StoppedChild() {
    Kill();
    LetGo();
  }
  StoppedChild(const StoppedChild&) = delete;
  StoppedChild& operator=(const StoppedChild&) = delete;

  // Whether it got to the step and waits there.
  bool stopped() const { return stopped_; }
  // SIGKILL; true when that is what ended it.
  bool Kill() { return pid_ > 0 && ::kill(pid_, SIGKILL) == 0 && Reap() == SIGKILL; }
  // Lets it go on to its end.
  void LetGo() {
    if (go_ >= 0) ::close(go_);
    go_ = -1;
  }
  // Waits for its end; true when it ended with a whole restore.
  bool Restored() { return Reap() == 0; }

 private:
  // The signal that ended it, or 0 when it ended as a restore that took
  // place, -1 otherwise.
  int Reap() {
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (WIFSIGNALED(status)) return WTERMSIG(status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
  }

  pid_t pid_ = -1;
  int go_ = -1;
  bool stopped_ = false;
};

// The restore of the archive over the suite folder, as the agent runs it.
inline bool RunRestore(const std::string& archive, const std::string& suite) {
  std::string message;
  std::vector<std::string> refused;
  return updates::ZipTool::Extract(ospath::SuiteForm(archive), ospath::SuiteForm(suite), {"*.ini", "*.dbs"},
                                   message, refused);
}

// The restore in a child, stopped at a step of its placing.
class StoppedRestore : public StoppedChild {
 public:
  StoppedRestore(const Restore& r, const std::string& suite, Point pauseAt,
                 std::optional<Point> failAt = std::nullopt)
      : StoppedChild([archive = r.archive, suite] { return RunRestore(archive, suite); }, pauseAt, failAt) {}
};

// `body` run in a child and SIGKILLed `after` its start, unless it ended
// before.  True when the kill is what ended it.
inline bool KilledAfter(const std::function<bool()>& body, std::chrono::microseconds after) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    pump::SetEventPump({});
    ::_exit(body() ? 0 : 1);
  }
  if (pid < 0) return false;
  ::usleep(static_cast<useconds_t>(after.count()));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// How long `body` takes in a child, to its end.
inline std::chrono::microseconds TimeInChild(const std::function<bool()>& body) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    pump::SetEventPump({});
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// Makes the folder hold exactly what Contents gave (files, links, FIFOs).
inline void Recreate(const std::string& dir, const std::map<std::string, std::string>& contents) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& [name, v] : contents) {
    const std::string path = dir + "/" + name;
    if (v.rfind("file:", 0) == 0)
      WriteBytes(path, v.substr(5));
    else if (v.rfind("link:", 0) == 0)
      fs::create_symlink(v.substr(5), path);
    else if (v == "fifo")
      ::mkfifo(path.c_str(), 0644);
  }
}

// The same restore, killed once it got there.  False when it never did.
inline bool RestoreKilledAt(const Restore& r, const std::string& suite, Point pauseAt,
                            std::optional<Point> failAt = std::nullopt) {
  StoppedRestore child(r, suite, pauseAt, failAt);
  return child.stopped() && child.Kill();
}

// This installation's fingerprint and the server's.
inline const std::string kOurs = "Vordane.exe=" + std::string(64, 'a');
inline const std::string kTheirs = "Vordane.exe=" + std::string(64, 'b');
// This installation's Quorvin.ini, the archive's, and the one a whole
// restore leaves: the archive's settings with this installation's
// fingerprints.
inline const std::string kOurIni = "[PCs]\r\nPC1=cliente\r\n[Programas verificados]\r\n" + kOurs + "\r\n";
inline const std::string kTheirIni =
    "[Programas verificados]\r\n" + kTheirs + "\r\n[PCs]\r\nPC1=servidor\r\n";
inline const std::string kRestoredIni =
    "[PCs]\r\nPC1=servidor\r\n[Programas verificados]\r\n" + kOurs + "\r\n";

// A restore of `count` settings files, Quorvin.ini among them, that
// changes this PC's role and brings other fingerprints: a whole restore
// keeps this installation's.
inline Restore MakeRestore(const std::string& suite, const std::string& work, int count) {
  Restore r = MakeSuiteAndArchive(suite, work, count, {{"Quorvin.ini", {kOurIni, kTheirIni}}});
  r.after["Quorvin.ini"] = "file:" + kRestoredIni;
  return r;
}

// The same restore over a folder whose Quorvin.ini is a chain of three
// links (Quorvin.ini -> L1.ini -> L2.ini -> Real.ini), of which the archive
// brings the middle one with other fingerprints: what Quorvin.ini then
// reads keeps this installation's.
inline Restore MakeChainRestore(const std::string& suite, const std::string& work, int count) {
  fs::create_directories(suite);
  WriteBytes(suite + "/Real.ini", kOurIni);
  fs::create_symlink("L1.ini", suite + "/Quorvin.ini");
  fs::create_symlink("L2.ini", suite + "/L1.ini");
  fs::create_symlink("Real.ini", suite + "/L2.ini");
  Restore r = MakeSuiteAndArchive(suite, work, count, {{"L2.ini", {"", kTheirIni}}});
  r.after["L2.ini"] = "file:" + kRestoredIni;
  return r;
}

// The whole condition, as a text ("" when it holds), after a start found
// `found`: what it says must be what the folder is.
inline std::string Broken(const std::string& suite, const Restore& r,
                          const std::vector<updates::RecoveredRestore>& found) {
  std::string broken;
  const auto now = Contents(suite);
  const bool isNew = now == r.after, isOld = now == r.before;
  if (!isNew && !isOld) {
    size_t fresh = 0, old = 0;
    for (const auto& [name, v] : now) {
      const auto a = r.after.find(name), b = r.before.find(name);
      fresh += a != r.after.end() && a->second == v;
      old += b != r.before.end() && b->second == v;
    }
    broken += "neither old nor new (" + std::to_string(fresh) + " new, " + std::to_string(old) + " old); ";
  }
  // What Quorvin.ini reads, through whatever links it is.
  if (const std::string ini = ReadBytes(suite + "/Quorvin.ini");
      ini.find(kOurs) == std::string::npos || ini.find(kTheirs) != std::string::npos)
    broken += "Quorvin.ini without this installation's fingerprints; ";
  if (!AsideFolders(suite).empty()) broken += "left aside: " + AsideFolders(suite).front() + "; ";
  if (updates::RestoreRunsIn(suite)) broken += "mark held; ";
  if (found.size() > 1) broken += "more than one restore found; ";
  for (const auto& f : found) {
    if (f.kind == updates::RecoveredRestore::Kind::Finished && !isNew)
      broken += "says finished over a folder not new; ";
    if ((f.kind == updates::RecoveredRestore::Kind::Undone ||
         f.kind == updates::RecoveredRestore::Kind::Unpacking) &&
        !isOld)
      broken += "says nothing restored over a folder not old; ";
    if (f.kind == updates::RecoveredRestore::Kind::Stuck) broken += "stuck; ";
    if ((f.kind == updates::RecoveredRestore::Kind::Finished ||
         f.kind == updates::RecoveredRestore::Kind::Undone) &&
        f.files != r.files)
      broken += "counts " + std::to_string(f.files) + " files; ";
  }
  return broken;
}

// The start, then a second one that finds nothing to do and leaves the
// folder as the first did.
inline std::string StartTwice(const std::string& suite, const Restore& r) {
  const auto found = updates::RecoverRestores(suite);
  std::string broken = Broken(suite, r, found);
  const auto before = Contents(suite);
  if (!updates::RecoverRestores(suite).empty()) broken += "the second start found one; ";
  if (Contents(suite) != before) broken += "the second start changed the folder; ";
  return broken;
}

}  // namespace restore_kill
