#pragma once
// An update of one file run against the stand-in server, in a child
// process stopped and killed (SIGKILL) at a step of its placing or at a
// time, and what the suite folder may hold after such a cut.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <set>

#include "apps/network_agent/updates/agent_files.h"
#include "apps/network_agent/updates/tests/update_test_support.h"
#include "core/base/event_pump.h"
#include "ui_helpers/process/process.h"

namespace update_kill {

namespace fs = std::filesystem;
using updates::UpdateStep;

inline const std::string kMine(64, 'a');
inline const std::string kTheirs(64, 'b');
inline const std::string kOwnIni =
    "[Registracion]\r\nEmpresa=A\r\n[Programas verificados]\r\nVordane.exe=" + kMine + "\r\n";
inline const std::string kServedIni = "[PCs]\nPC1=cliente\n[programas VERIFICADOS]\nVordane.exe=" + kTheirs +
                                      "\nOtro.exe=" + kTheirs + "\n[Chat]\nPC1=x\n";
inline const std::string kServedIniWithMine =
    "[PCs]\r\nPC1=cliente\r\n[Chat]\r\nPC1=x\r\n[Programas verificados]\r\n"
    "Vordane.exe=" +
    kMine + "\r\n";
inline const std::string kServedIniWithNone = "[PCs]\r\nPC1=cliente\r\n[Chat]\r\nPC1=x\r\n";
inline const std::string kScript = "#!/bin/sh\nexit 7\n";
inline const std::string kOldScript = "#!/bin/sh\nexit 3\n";

struct File {
  std::string bytes;
  mode_t mode = 0644;
};

// One update of one file: the suite folder before it, what the server
// sends, and the file as the update places it.
struct Case {
  std::string why;
  std::string serverName;              // as the server lists it (suite text)
  std::map<std::string, File> before;  // native names in the suite folder
  std::string served;
  std::string placed;  // the native name the update places
  File after;
  std::string version = "";  // the version the update asks with, "" unless told
  // Links in the suite folder before it (native names; what each holds).
  std::map<std::string, std::string> links = {};
};

inline const UpdateStep kSteps[] = {UpdateStep::TempMade, UpdateStep::Written, UpdateStep::ModeSet,
                                    UpdateStep::Placed};

inline const char* StepName(UpdateStep s) {
  switch (s) {
    case UpdateStep::TempMade:
      return "the temporary file made";
    case UpdateStep::Written:
      return "its bytes written";
    case UpdateStep::ModeSet:
      return "its mode given";
    case UpdateStep::Placed:
      return "renamed into place";
  }
  return "";
}

// Every entry under the folder, by its path relative to it.
inline std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    out.insert(it->path().lexically_relative(dir).string());
  return out;
}

class UpdateKillTest : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    oldMask_ = ::umask(022);
  }
  void TearDown() override {
    updates::SetUpdateStepHook({});
    ::umask(oldMask_);
    UpdateTest::TearDown();
  }

  bool Update(const Case& c) {
    return client_.UpdateIfIsPossible("Empresa", "PC1", "Ostrevo", c.serverName, false);
  }

  // The suite folder as the case has it before its update, and the server
  // offering the case's file.
  void Prepare(const Case& c) {
    fs::remove_all(suite_);
    fs::create_directories(suite_ + "/Instalables");
    for (const auto& [name, f] : c.before) {
      WriteBytes(SuiteNative(name), f.bytes);
      ::chmod(SuiteNative(name).c_str(), f.mode);
    }
    for (const auto& [name, to] : c.links) {
      fs::create_directories(fs::path(SuiteNative(name)).parent_path());
      fs::create_symlink(to, SuiteNative(name));
    }
    setup_.files.clear();
    setup_.files[c.serverName] = Offer("f", c.served);
    Serve();
  }

  // The folder's entries as they are before the update, or once it has
  // placed its file.
  std::set<std::string> Expected(const Case& c, bool placed) const {
    std::set<std::string> out = {"Instalables"};
    for (const auto& [name, f] : c.before) out.insert(name);
    if (placed) out.insert(c.placed);
    // The folders on its way are made before it is written.
    if (const size_t slash = c.placed.find('/'); slash != std::string::npos)
      out.insert(c.placed.substr(0, slash));
    for (const auto& [name, to] : c.links) {
      out.insert(name);
      if (const size_t slash = name.find('/'); slash != std::string::npos) out.insert(name.substr(0, slash));
    }
    return out;
  }

  std::optional<File> Placed(const Case& c) const {
    struct stat st {};
    if (::lstat(SuiteNative(c.placed).c_str(), &st) != 0) return std::nullopt;
    return File{ReadBytes(SuiteNative(c.placed)), st.st_mode & 07777};
  }

  // What may stand after a cut: the file as it was, or as the update
  // places it, whole, with its mode; this installation's fingerprints
  // alone; and beside them nothing but temporary files that no reader of
  // the folder takes for a file of its own.
  void ExpectWholeAfterACut(const Case& c, bool mustBePlaced, bool mayBePlaced) {
    const std::optional<File> now = Placed(c);
    const auto was = c.before.find(c.placed);
    const bool isNew = now && now->bytes == c.after.bytes && now->mode == c.after.mode &&
                       (was == c.before.end() || was->second.bytes != c.after.bytes);
    const bool isOld = was == c.before.end()
                           ? !now
                           : now && now->bytes == was->second.bytes && now->mode == was->second.mode;
    if (mustBePlaced)
      EXPECT_TRUE(isNew) << (now ? now->bytes : "(none)");
    else if (!mayBePlaced)
      EXPECT_TRUE(isOld) << (now ? now->bytes : "(none)");
    else
      EXPECT_TRUE(isNew || isOld) << (now ? now->bytes : "(none)");

    // This installation's settings, wherever its Quorvin.ini leads.
    const bool ownLines = std::any_of(c.before.begin(), c.before.end(),
                                      [](const auto& f) { return f.second.bytes == kOwnIni; });
    EXPECT_EQ(updates::ReadQuorvinIni(ctx_.SuiteFolder, updates::kTrustedSection, "Vordane.exe"),
              ownLines ? kMine : "");
    EXPECT_EQ(updates::ReadQuorvinIni(ctx_.SuiteFolder, updates::kTrustedSection, "Otro.exe"), "");

    const std::set<std::string> known = Expected(c, isNew);
    for (const std::string& e : Entries(suite_)) {
      if (known.count(e)) continue;
      SCOPED_TRACE(e);
      const std::string name = fs::path(e).filename().string();
      EXPECT_EQ(name[0], '.');
      for (const char* mask : {"*.ini", "*.dbs", "*.exe", "*.INI"})
        EXPECT_FALSE(ospath::MaskMatch(mask, ospath::FromNative(name))) << mask;
    }
    // A program is found to run only as the update placed it.
    if (c.after.mode & 0111) {
      const std::string found = ui::ResolveProgram(SuiteText(c.serverName));
      if (!found.empty()) {
        EXPECT_TRUE(isNew || (was != c.before.end() && (was->second.mode & 0111))) << found;
      }
      if (isNew) {
        EXPECT_EQ(found, fs::absolute(SuiteNative(c.placed)).string());
      }
    }
  }

  // The next update places the file and leaves nothing else.
  void ExpectTheNextUpdateMends(const Case& c) {
    updates::SetUpdateStepHook({});
    EXPECT_TRUE(Update(c)) << client_.LastFailure();
    const std::optional<File> now = Placed(c);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->bytes, c.after.bytes);
    EXPECT_EQ(now->mode, c.after.mode);
    EXPECT_EQ(Entries(suite_), Expected(c, true));
  }

  UpdateClient client_{ctx_};
  mode_t oldMask_ = 022;
};

// The update in a child that stops at the first step for which `here`
// says so (called in the child at every step) and waits there until it is
// killed.  True when it got there and SIGKILL ended it.
inline bool KilledWhere(const std::function<bool()>& update, const std::function<bool(UpdateStep)>& here) {
  int told[2];
  if (::pipe(told) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(told[0]);
    pump::SetEventPump({});  // no window in the child
    updates::SetUpdateStepHook([&](UpdateStep s) {
      if (!here(s)) return;
      (void)!::write(told[1], "x", 1);
      for (;;) ::pause();
    });
    ::_exit(update() ? 0 : 1);
  }
  ::close(told[1]);
  pollfd p{told[0], POLLIN, 0};
  char c = 0;
  const bool stopped = pid > 0 && ::poll(&p, 1, 120000) > 0 && ::read(told[0], &c, 1) == 1;
  ::close(told[0]);
  if (pid <= 0) return false;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return stopped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The same, stopped right after the step `at`.
inline bool KilledAt(const std::function<bool()>& update, UpdateStep at) {
  return KilledWhere(update, [at](UpdateStep s) { return s == at; });
}

// The update in a child, SIGKILLed `after` its start unless it ended
// before.
inline void RunKilledAfter(const std::function<bool()>& update, std::chrono::microseconds after) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    pump::SetEventPump({});
    ::_exit(update() ? 0 : 1);
  }
  if (pid <= 0) return;
  int status = 0;
  while (std::chrono::steady_clock::now() - start < after && ::waitpid(pid, &status, WNOHANG) == 0)
    ::usleep(100);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

// When, from its start, an update run whole in a child made its temporary
// file and placed it, and when it ended.
struct Timing {
  std::chrono::microseconds made{0}, placed{0}, ended{0};
};

inline Timing TimeInChild(const std::function<bool()>& update) {
  using namespace std::chrono;
  Timing t;
  int told[2];
  if (::pipe(told) != 0) return t;
  const auto start = steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(told[0]);
    pump::SetEventPump({});
    updates::SetUpdateStepHook([&](UpdateStep s) {
      if (s != UpdateStep::TempMade && s != UpdateStep::Placed) return;
      const long long us = duration_cast<microseconds>(steady_clock::now() - start).count();
      (void)!::write(told[1], &us, sizeof us);
    });
    ::_exit(update() ? 0 : 1);
  }
  ::close(told[1]);
  long long at[2] = {0, 0};
  for (long long& a : at)
    if (pid <= 0 || ::read(told[0], &a, sizeof a) != static_cast<ssize_t>(sizeof a)) break;
  ::close(told[0]);
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  t.made = microseconds(at[0]);
  t.placed = microseconds(at[1]);
  t.ended = duration_cast<microseconds>(steady_clock::now() - start);
  return t;
}

}  // namespace update_kill
