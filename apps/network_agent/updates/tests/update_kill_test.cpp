// An update killed (SIGKILL, in a child process) right after each write
// and rename of its placing, and at random, against the stand-in server:
// the file it places is the old one or the new one, whole; Quorvin.ini,
// however the server spells it, holds this installation's fingerprints
// and never the server's; a program new to the folder is runnable or
// absent; and the next update leaves no temporary file behind.  The copy
// of a download into place is cut the same way.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>

#include "apps/network_agent/updates/agent_actions.h"
#include "apps/network_agent/updates/agent_files.h"
#include "apps/network_agent/updates/tests/update_test_support.h"
#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/process/process.h"

namespace {

namespace fs = std::filesystem;
using updates::UpdateStep;

const std::string kMine(64, 'a');
const std::string kTheirs(64, 'b');
const std::string kOwnIni =
    "[Registracion]\r\nEmpresa=A\r\n[Programas verificados]\r\nVordane.exe=" + kMine + "\r\n";
const std::string kServedIni = "[PCs]\nPC1=cliente\n[programas VERIFICADOS]\nVordane.exe=" + kTheirs +
                               "\nOtro.exe=" + kTheirs + "\n[Chat]\nPC1=x\n";
const std::string kServedIniWithMine =
    "[PCs]\r\nPC1=cliente\r\n[Chat]\r\nPC1=x\r\n[Programas verificados]\r\n"
    "Vordane.exe=" +
    kMine + "\r\n";
const std::string kServedIniWithNone = "[PCs]\r\nPC1=cliente\r\n[Chat]\r\nPC1=x\r\n";
const std::string kScript = "#!/bin/sh\nexit 7\n";
const std::string kOldScript = "#!/bin/sh\nexit 3\n";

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
  std::string version;  // the version the update asks with, "" unless told
};

const UpdateStep kSteps[] = {UpdateStep::TempMade, UpdateStep::Written, UpdateStep::ModeSet,
                             UpdateStep::Placed};

const char* StepName(UpdateStep s) {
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

std::vector<Case> Cases() {
  return {
      {"the server's QUORVIN.INI over this installation's Quorvin.ini",
       "QUORVIN.INI",
       {{"Quorvin.ini", {kOwnIni, 0600}}},
       kServedIni,
       "Quorvin.ini",
       {kServedIniWithMine, 0600}},
      {"quorvin.ini over Quorvin.ini",
       "quorvin.ini",
       {{"Quorvin.ini", {kOwnIni}}},
       kServedIni,
       "Quorvin.ini",
       {kServedIniWithMine}},
      {"Quorvin.ini over itself",
       "Quorvin.ini",
       {{"Quorvin.ini", {kOwnIni}}},
       kServedIni,
       "Quorvin.ini",
       {kServedIniWithMine}},
      {"QUORVIN.INI where the installation has none",
       "QUORVIN.INI",
       {},
       kServedIni,
       "QUORVIN.INI",
       {kServedIniWithNone}},
      {"a program new to the folder", "Nuevo.exe", {}, kScript, "Nuevo.exe", {kScript, 0755}},
      {"a program whose name Windows-1252 spells but UTF-8 writes otherwise",
       "Ba\xF1o.exe",
       {},
       kScript,
       "Baño.exe",
       {kScript, 0755}},
      {"a program that is here keeps its mode",
       "Pellamar.exe",
       {{"Pellamar.exe", {kOldScript, 0750}}},
       kScript,
       "Pellamar.exe",
       {kScript, 0750}},
      {"a program an older agent's cut update left without run bits is fetched anew",
       "Vordane.exe",
       {{"Vordane.exe", {kOldScript, 0644}}},
       kScript,
       "Vordane.exe",
       {kScript, 0755},
       "0%2E0%2E0%2E0"},
      {"a plain file new to a missing folder",
       "Cias\\Nuevo.dbs",
       {},
       "000001 nueva",
       "Cias/Nuevo.dbs",
       {"000001 nueva", 0644}},
      {"a plain file that is here",
       "Travesol.ini",
       {{"Travesol.ini", {"[viejo]\r\n", 0640}}},
       "[nuevo]\r\n",
       "Travesol.ini",
       {"[nuevo]\r\n", 0640}},
  };
}

// Every entry under the folder, by its path relative to it.
std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    out.insert(fs::relative(it->path(), dir).string());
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

    const bool ownLines = c.before.count("Quorvin.ini") > 0;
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
      if (!found.empty()) EXPECT_TRUE(isNew || (was != c.before.end() && (was->second.mode & 0111))) << found;
      if (isNew) EXPECT_EQ(found, fs::absolute(SuiteNative(c.placed)).string());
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
bool KilledWhere(const std::function<bool()>& update, const std::function<bool(UpdateStep)>& here) {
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
bool KilledAt(const std::function<bool()>& update, UpdateStep at) {
  return KilledWhere(update, [at](UpdateStep s) { return s == at; });
}

// The update in a child, SIGKILLed `after` its start unless it ended
// before.
void RunKilledAfter(const std::function<bool()>& update, std::chrono::microseconds after) {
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

Timing TimeInChild(const std::function<bool()>& update) {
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

TEST_F(UpdateKillTest, AKillRightAfterEachWriteAndRenameLeavesTheOldFileOrTheNewOneWithAllItMustHold) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.why);
    for (const UpdateStep at : kSteps) {
      SCOPED_TRACE(StepName(at));
      Prepare(c);
      const size_t asked = Requests().size();
      ASSERT_TRUE(KilledAt([&] { return Update(c); }, at));
      ExpectWholeAfterACut(c, at == UpdateStep::Placed, false);
      if (!c.version.empty()) {
        ASSERT_GT(Requests().size(), asked);
        EXPECT_NE(Requests()[asked].find("&version=" + c.version), std::string::npos) << Requests()[asked];
      }
      ExpectTheNextUpdateMends(c);
    }
  }
}

TEST_F(UpdateKillTest, AKillAtRandomLeavesTheOldFileOrTheNewOneWithAllItMustHold) {
  std::mt19937 random(20261217);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.why);
    Prepare(c);
    const Timing t = TimeInChild([&] { return Update(c); });
    ASSERT_TRUE(Placed(c));
    ASSERT_GT(t.placed.count(), 0);
    // Anywhere in the update, and as often about its placing, which takes
    // a small part of its time.
    std::uniform_int_distribution<long long> anywhere(0, t.ended.count());
    std::uniform_int_distribution<long long> aboutThePlacing(t.made.count() * 9 / 10,
                                                             t.placed.count() * 11 / 10 + 2000);
    for (int i = 0; i < 8; ++i) {
      const std::chrono::microseconds after(i % 2 ? anywhere(random) : aboutThePlacing(random));
      SCOPED_TRACE("killed after " + std::to_string(after.count()) + " us of " +
                   std::to_string(t.ended.count()) + ", placed at " + std::to_string(t.placed.count()));
      Prepare(c);
      RunKilledAfter([&] { return Update(c); }, after);
      ExpectWholeAfterACut(c, false, true);
      ExpectTheNextUpdateMends(c);
    }
  }
}

TEST_F(UpdateKillTest, ADownloadKilledRightAfterEachStepOfItsCopyIntoPlaceIsThereWholeOrNotAtAll) {
  const std::string bytes = kScript + std::string(200000, 'z');  // more than one piece of the copy
  struct Download {
    std::string why, target;  // in Instalables
    std::optional<File> before;
    File after;
  } cases[] = {
      {"the zip tool, new", "pkzip25.exe", std::nullopt, {bytes, 0644}},
      {"an archive over an older one", "temp.zip", File{"viejo", 0600}, {bytes, 0600}},
  };
  const std::string downloaded = Path("descarga");
  const auto complete = [&](const std::string& target) {
    client_.FileTransfer_FileReadComplete(
        target, 1, AsyncProperty{downloaded, static_cast<long long>(bytes.size()), 0, ""},
        SuiteText("Instalables\\" + target));
    return client_.FileTransfer_Success;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string target = SuiteNative("Instalables/" + c.target);
    for (const UpdateStep at : kSteps) {
      SCOPED_TRACE(StepName(at));
      fs::remove_all(SuiteNative("Instalables"));
      fs::create_directories(SuiteNative("Instalables"));
      if (c.before) {
        WriteBytes(target, c.before->bytes);
        ::chmod(target.c_str(), c.before->mode);
      }
      WriteBytes(downloaded, bytes);
      ASSERT_TRUE(KilledAt([&] { return complete(c.target); }, at));
      struct stat st {};
      const bool there = ::stat(target.c_str(), &st) == 0;
      if (at == UpdateStep::Placed) {
        ASSERT_TRUE(there);
        EXPECT_EQ(ReadBytes(target), c.after.bytes);
        EXPECT_EQ(st.st_mode & 07777, c.after.mode);
      } else if (c.before) {
        ASSERT_TRUE(there);
        EXPECT_EQ(ReadBytes(target), c.before->bytes);
      } else {
        EXPECT_FALSE(there);
      }
      // The next download's copy places it whole and leaves nothing else.
      WriteBytes(downloaded, bytes);
      EXPECT_TRUE(complete(c.target)) << client_.LastFailure();
      EXPECT_EQ(ReadBytes(target), c.after.bytes);
      ASSERT_EQ(::stat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.after.mode);
      EXPECT_EQ(Entries(SuiteNative("Instalables")), std::set<std::string>{c.target});
      EXPECT_FALSE(fs::exists(downloaded));
    }
  }
}

// The unattended update of the suite's group as the agent runs it: its
// list brings Quorvin.ini as the server spells it, a new program and one
// that is here.
class WholeUpdateKillTest : public UpdateKillTest {
 protected:
  void SetUp() override {
    UpdateKillTest::SetUp();
    for (const auto& row : AgentActions::ActionRows()) combo_.addItem(ui::Q(row));
    Chdir();  // not in development mode
  }
  void Prepare() {
    fs::remove_all(suite_);
    fs::create_directories(suite_ + "/Instalables");
    WriteBytes(SuiteNative("Quorvin.ini"), kOwnIni);
    WriteBytes(SuiteNative("Pellamar.exe"), kOldScript);
    ::chmod(SuiteNative("Pellamar.exe").c_str(), 0750);
    setup_.lists["Ostrevo"] = "QUORVIN.INI\r\nNuevo.exe\r\nPellamar.exe\r\n";
    setup_.files = {{"QUORVIN.INI", Offer("q", kServedIni)},
                    {"Nuevo.exe", Offer("n", kScript)},
                    {"Pellamar.exe", Offer("p", kScript)}};
    Serve();
  }
  bool Run() {
    automatic_ = true;
    combo_.setCurrentIndex(0);
    actions_.cmdAccion_Click();
    return true;
  }
  std::optional<File> At(const std::string& name) const {
    struct stat st {};
    if (::lstat(SuiteNative(name).c_str(), &st) != 0) return std::nullopt;
    return File{ReadBytes(SuiteNative(name)), st.st_mode & 07777};
  }
  // Each file old or new, whole; this installation's fingerprints alone;
  // nothing else beside them but temporary files no reader takes.
  void ExpectWhole() {
    EXPECT_EQ(updates::ReadQuorvinIni(ctx_.SuiteFolder, updates::kTrustedSection, "Vordane.exe"), kMine);
    EXPECT_EQ(updates::ReadQuorvinIni(ctx_.SuiteFolder, updates::kTrustedSection, "Otro.exe"), "");
    const std::string role = updates::ReadQuorvinIni(ctx_.SuiteFolder, "PCs", "PC1");
    EXPECT_TRUE(role == "" || role == "cliente") << role;
    const std::optional<File> nuevo = At("Nuevo.exe");
    if (nuevo) {
      EXPECT_EQ(nuevo->bytes, kScript);
      EXPECT_EQ(nuevo->mode, 0755u);
    }
    const std::optional<File> pellamar = At("Pellamar.exe");
    ASSERT_TRUE(pellamar);
    EXPECT_TRUE(pellamar->bytes == kScript || pellamar->bytes == kOldScript) << pellamar->bytes;
    EXPECT_EQ(pellamar->mode, 0750u);
    for (const std::string& e : Entries(suite_)) {
      if (e == "Instalables" || e == "Quorvin.ini" || e == "Pellamar.exe" || e == "Nuevo.exe") continue;
      SCOPED_TRACE(e);
      EXPECT_EQ(e[0], '.');
      for (const char* mask : {"*.ini", "*.exe", "*.INI"}) EXPECT_FALSE(ospath::MaskMatch(mask, e)) << mask;
    }
  }
  // The next update brings every file and leaves nothing else.
  void ExpectTheNextUpdateMends() {
    updates::SetUpdateStepHook({});
    Run();
    EXPECT_EQ(ReadBytes(SuiteNative("Pellamar.exe")), kScript);
    const std::optional<File> nuevo = At("Nuevo.exe");
    ASSERT_TRUE(nuevo);
    EXPECT_EQ(nuevo->bytes, kScript);
    EXPECT_EQ(nuevo->mode, 0755u);
    EXPECT_EQ(updates::ReadQuorvinIni(ctx_.SuiteFolder, updates::kTrustedSection, "Vordane.exe"), kMine);
    EXPECT_EQ(updates::ReadQuorvinIni(ctx_.SuiteFolder, updates::kTrustedSection, "Otro.exe"), "");
    EXPECT_EQ(updates::ReadQuorvinIni(ctx_.SuiteFolder, "PCs", "PC1"), "cliente");
    EXPECT_NE(updates::ReadQuorvinIni(ctx_.SuiteFolder, "Actualizacion", "Ultima vez"), "");
    EXPECT_EQ(Entries(suite_),
              (std::set<std::string>{"Instalables", "Nuevo.exe", "Pellamar.exe", "Quorvin.ini"}));
  }

  AgentActions actions_{ctx_, client_};
};

TEST_F(WholeUpdateKillTest, KilledRightAfterEachWriteAndRenameOfEachFileThenUpdatedAgain) {
  // Four steps for each of the three files, and none after them.
  for (size_t k = 1; k <= 13; ++k) {
    SCOPED_TRACE("killed at step " + std::to_string(k));
    Prepare();
    size_t step = 0;
    const bool killed = KilledWhere([&] { return Run(); }, [&](UpdateStep) { return ++step == k; });
    EXPECT_EQ(killed, k <= 12);
    ExpectWhole();
    ExpectTheNextUpdateMends();
  }
}

TEST_F(WholeUpdateKillTest, KilledAtRandomThenUpdatedAgain) {
  Prepare();
  const Timing t = TimeInChild([&] { return Run(); });
  std::mt19937 random(17122026);
  std::uniform_int_distribution<long long> anywhere(0, t.ended.count());
  for (int i = 0; i < 8; ++i) {
    const std::chrono::microseconds after(anywhere(random));
    SCOPED_TRACE("killed after " + std::to_string(after.count()) + " us of " +
                 std::to_string(t.ended.count()));
    Prepare();
    RunKilledAfter([&] { return Run(); }, after);
    ExpectWhole();
    ExpectTheNextUpdateMends();
  }
}

TEST_F(UpdateKillTest, SettingsFileNeighbours) {
  // Quorvin.ini a link to the installation's file elsewhere: the file at
  // its end is replaced, with this installation's lines, and the link stays.
  {
    SCOPED_TRACE("a link");
    fs::create_directories(Path("otra"));
    WriteBytes(Path("otra/real.ini"), kOwnIni);
    fs::create_symlink(Path("otra/real.ini"), SuiteNative("Quorvin.ini"));
    setup_.files["QUORVIN.INI"] = Offer("q", kServedIni);
    Serve();
    EXPECT_TRUE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", "QUORVIN.INI", false))
        << client_.LastFailure();
    EXPECT_TRUE(fs::is_symlink(SuiteNative("Quorvin.ini")));
    EXPECT_EQ(ReadBytes(Path("otra/real.ini")), kServedIniWithMine);
    fs::remove(SuiteNative("Quorvin.ini"));
  }
  // The installation's Quorvin.ini cannot be read (a FIFO) while the
  // server names a file of the other spelling beside it: nothing is
  // written, as the fingerprints could not be kept.
  {
    SCOPED_TRACE("an unreadable Quorvin.ini");
    ASSERT_EQ(::mkfifo(SuiteNative("Quorvin.ini").c_str(), 0644), 0);
    WriteBytes(SuiteNative("quorvin.ini"), "[PCs]\r\n");
    setup_.files["quorvin.ini"] = Offer("q", kServedIni);
    Serve();
    EXPECT_FALSE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", "quorvin.ini", false));
    EXPECT_NE(client_.LastFailure().find("Quorvin.ini"), std::string::npos) << client_.LastFailure();
    EXPECT_EQ(ReadBytes(SuiteNative("quorvin.ini")), "[PCs]\r\n");
    EXPECT_EQ(Entries(suite_), (std::set<std::string>{"Instalables", "Quorvin.ini", "quorvin.ini"}));
    fs::remove(SuiteNative("Quorvin.ini"));
    fs::remove(SuiteNative("quorvin.ini"));
  }
  // The suite folder's own file named through ".".
  {
    SCOPED_TRACE("through \".\"");
    WriteBytes(SuiteNative("Quorvin.ini"), kOwnIni);
    setup_.files[".\\QUORVIN.INI"] = Offer("p", kServedIni);
    Serve();
    EXPECT_TRUE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", ".\\QUORVIN.INI", false));
    EXPECT_EQ(ReadBytes(SuiteNative("Quorvin.ini")), kServedIniWithMine);
    fs::remove(SuiteNative("Quorvin.ini"));
  }
  // A Quorvin.ini in a folder of the suite folder is not the installation's.
  {
    SCOPED_TRACE("a folder's Quorvin.ini");
    WriteBytes(SuiteNative("Quorvin.ini"), kOwnIni);
    setup_.files["Cias\\Quorvin.ini"] = Offer("c", kServedIni);
    Serve();
    EXPECT_TRUE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", "Cias\\Quorvin.ini", false));
    EXPECT_EQ(ReadBytes(SuiteNative("Cias/Quorvin.ini")), kServedIni);
    EXPECT_EQ(ReadBytes(SuiteNative("Quorvin.ini")), kOwnIni);
  }
}

TEST_F(UpdateKillTest, OnlyANameThatEndsInExeIsPlacedRunnable) {
  struct Named {
    std::string serverName, placed;
    mode_t mode;
  } cases[] = {
      {"NUEVO.EXE", "NUEVO.EXE", 0755},
      {"Sub\\prog.Exe", "Sub/prog.Exe", 0755},
      {"Datos.exe.bak", "Datos.exe.bak", 0644},
      {"exe", "exe", 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serverName);
    setup_.files[c.serverName] = Offer("n", kScript);
    Serve();
    EXPECT_TRUE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", c.serverName, false))
        << client_.LastFailure();
    struct stat st {};
    ASSERT_EQ(::stat(SuiteNative(c.placed).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
  // Under a mask that keeps the file from others, it stays theirs to run.
  ::umask(077);
  setup_.files["Privado.exe"] = Offer("p", kScript);
  Serve();
  EXPECT_TRUE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", "Privado.exe", false));
  struct stat st {};
  ASSERT_EQ(::stat(SuiteNative("Privado.exe").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(UpdateKillTest, WhatIsNoRegularFileIsNeverReplaced) {
  ASSERT_EQ(::mkfifo(SuiteNative("Tuberia.exe").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(SuiteNative("Quorvin.ini").c_str(), 0644), 0);
  fs::create_directories(SuiteNative("Carpeta.dbs"));
  for (const std::string name : {"Tuberia.exe", "QUORVIN.INI", "Carpeta.dbs"}) {
    SCOPED_TRACE(name);
    setup_.files[name] = Offer("x", kScript);
    Serve();
    EXPECT_FALSE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", name, false));
    EXPECT_NE(client_.LastFailure(), "");
  }
  EXPECT_TRUE(fs::is_fifo(SuiteNative("Tuberia.exe")));
  EXPECT_TRUE(fs::is_fifo(SuiteNative("Quorvin.ini")));
  EXPECT_TRUE(fs::is_empty(SuiteNative("Carpeta.dbs")));
  EXPECT_EQ(Entries(suite_),
            (std::set<std::string>{"Instalables", "Tuberia.exe", "Quorvin.ini", "Carpeta.dbs"}));
}

TEST_F(UpdateKillTest, AnotherUsersProgramKeepsItsOwnerAndGetsRunBitsOnlyWhereItHadNone) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file another owner";
  struct Owned {
    std::string name;
    mode_t before, after;
  } cases[] = {{"Pellamar.exe", 0750, 0750}, {"Vordane.exe", 0640, 0750}, {"Tessardo.exe", 0700, 0700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(SuiteNative(c.name), kOldScript);
    ASSERT_EQ(::chown(SuiteNative(c.name).c_str(), 4321, 4322), 0);
    ::chmod(SuiteNative(c.name).c_str(), c.before);
    setup_.files[c.name] = Offer(c.name, kScript);
    Serve();
    EXPECT_TRUE(client_.UpdateIfIsPossible("E", "PC1", "Ostrevo", c.name, false)) << client_.LastFailure();
    struct stat st {};
    ASSERT_EQ(::stat(SuiteNative(c.name).c_str(), &st), 0);
    EXPECT_EQ(ReadBytes(SuiteNative(c.name)), kScript);
    EXPECT_EQ(st.st_mode & 07777, c.after);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
}

}  // namespace
