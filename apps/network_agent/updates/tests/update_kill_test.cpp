// An update killed (SIGKILL, in a child process) right after each write
// and rename of its placing, and at random, against the stand-in server:
// the file it places is the old one or the new one, whole; Quorvin.ini,
// however the server spells it and whatever link leads to it, holds this
// installation's fingerprints and never the server's; a program new to
// the folder is runnable or absent, one that is here keeps its mode; and
// the next update leaves no temporary file behind.  The copy
// of a download into place is cut the same way.
#include "apps/network_agent/updates/tests/update_kill.h"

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
#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/process/process.h"

namespace {

using namespace update_kill;
namespace fs = std::filesystem;
using updates::UpdateStep;

// The expected bytes show the merge the update has to do. The served text lists Vordane.exe and
// Otro.exe under a trusted heading in another case. The placed file drops that whole section, ends
// its lines in CRLF and closes with this installation's own section, where Vordane.exe has the 64
// a's and not the server's 64 b's. With no settings of its own, the installation gets a file
// without the section.
std::vector<Case> Cases() {
  // Fields go by position: why, serverName, before, served, placed, after, then version and links.
  // A File given without a mode is 0644. The modes of new files hold only under the umask 022 that
  // SetUp sets: 0755 for a program, 0644 for a plain file. A file already here is expected with
  // the mode it had, such as 0600, 0640 or 0750.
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
      {"a program that lies here without run bits keeps the mode its owner set",
       "Vordane.exe",
       {{"Vordane.exe", {kOldScript, 0644}}},
       kScript,
       "Vordane.exe",
       {kScript, 0644},
       "0%2E0%2E0%2E17"},
      {"this installation's Quorvin.ini named through a link to the suite folder",
       "Enlace\\Quorvin.ini",
       {{"Quorvin.ini", {kOwnIni}}},
       kServedIni,
       "Quorvin.ini",
       {kServedIniWithMine},
       "",
       {{"Enlace", "."}}},
      {"this installation's Quorvin.ini named through a link to it",
       "Datos\\Quorvin.ini",
       {{"Quorvin.ini", {kOwnIni}}},
       kServedIni,
       "Quorvin.ini",
       {kServedIniWithMine},
       "",
       {{"Datos/Quorvin.ini", "../Quorvin.ini"}}},
      {"this installation's Quorvin.ini named by the middle link of a chain of two",
       "L.ini",
       {{"Real.ini", {kOwnIni}}},
       kServedIni,
       "Real.ini",
       {kServedIniWithMine},
       "",
       {{"Quorvin.ini", "L.ini"}, {"L.ini", "Real.ini"}}},
      {"this installation's Quorvin.ini named by the first link of a chain of three, through a linked folder",
       "L1.ini",
       {{"Real.ini", {kOwnIni}}},
       kServedIni,
       "Real.ini",
       {kServedIniWithMine},
       "",
       {{"Enlace", "."}, {"Quorvin.ini", "L1.ini"}, {"L1.ini", "Enlace/L2.ini"}, {"L2.ini", "Real.ini"}}},
      {"the file a chain of links leads to, in a folder not there yet that the update makes",
       "Nueva\\Real.ini",
       {},
       kServedIni,
       "Nueva/Real.ini",
       {kServedIniWithNone},
       "",
       {{"Quorvin.ini", "L.ini"}, {"L.ini", "Nueva/Real.ini"}}},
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

// Each pair of case and step starts from a folder built anew, so a failure at one step cannot
// colour the next. The rename is the dividing line: a kill at any of the three steps before it
// must show the old file or none, and a kill after it must show the new one.
TEST_F(UpdateKillTest, AKillRightAfterEachWriteAndRenameLeavesTheOldFileOrTheNewOneWithAllItMustHold) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.why);
    for (const UpdateStep at : kSteps) {
      SCOPED_TRACE(StepName(at));
      Prepare(c);
      // Requests from earlier rounds are still in the list, so the first one this child makes
      // lands at this index.
      const size_t asked = Requests().size();
      ASSERT_TRUE(KilledAt([&] { return Update(c); }, at));
      // Passing false for mayBePlaced leaves no middle ground: unless the kill came after the
      // rename, the file must be exactly what it was, mode included.
      ExpectWholeAfterACut(c, at == UpdateStep::Placed, false);
      // Update does not hand the case's version to the client, so finding it in the request shows
      // that the client worked it out by itself. It is compared as it stands in the query, with
      // its dots percent-encoded.
      if (!c.version.empty()) {
        ASSERT_GT(Requests().size(), asked);
        EXPECT_NE(Requests()[asked].find("&version=" + c.version), std::string::npos) << Requests()[asked];
      }
      // This runs in the test's own process over whatever the killed child left, so it also shows
      // that a stale temporary file neither blocks an update nor outlives it.
      ExpectTheNextUpdateMends(c);
    }
  }
}

// The kills here come by the clock and can land between the steps the hook reports, in the middle
// of a write for instance. The fixed seed repeats the sequence of draws, but the delays still vary
// with the measured times.
TEST_F(UpdateKillTest, AKillAtRandomLeavesTheOldFileOrTheNewOneWithAllItMustHold) {
  std::mt19937 random(20261217);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.why);
    Prepare(c);
    // One uninterrupted run gives the times the delays are drawn from. It is measured again for
    // each case.
    const Timing t = TimeInChild([&] { return Update(c); });
    // These two checks guard the ranges below: a run that failed, or never reported its rename,
    // would leave the placed time at 0.
    ASSERT_TRUE(Placed(c));
    ASSERT_GT(t.placed.count(), 0);
    // Anywhere in the update, and as often about its placing, which takes
    // a small part of its time.
    std::uniform_int_distribution<long long> anywhere(0, t.ended.count());
    // The range opens a tenth before the temporary file appears and closes a tenth plus 2000 us
    // after the rename. With made at 10000 and placed at 12000, it runs from 9000 to 15200 us. Its
    // lower end stays below its upper one because the file is made before it is placed.
    std::uniform_int_distribution<long long> aboutThePlacing(t.made.count() * 9 / 10,
                                                             t.placed.count() * 11 / 10 + 2000);
    for (int i = 0; i < 8; ++i) {
      // Even rounds aim about the placing and odd ones anywhere, so each case gets four of both.
      const std::chrono::microseconds after(i % 2 ? anywhere(random) : aboutThePlacing(random));
      SCOPED_TRACE("killed after " + std::to_string(after.count()) + " us of " +
                   std::to_string(t.ended.count()) + ", placed at " + std::to_string(t.placed.count()));
      // The measured run, or the mending of the round before, has already placed the file, so the
      // old state must be put back or the kill would prove nothing.
      Prepare(c);
      RunKilledAfter([&] { return Update(c); }, after);
      // Where the kill fell is unknown, and the child may even have ended first, so old and new
      // are both accepted, but nothing between them.
      ExpectWholeAfterACut(c, false, true);
      ExpectTheNextUpdateMends(c);
    }
  }
}

// The completion handler is called directly, with no transfer from the server. Unlike an updated
// program, a new .exe that arrives this way is expected at 0644, without run bits, while one
// copied over an older file keeps that file's mode.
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
  // In the child this works on the forked copy of client_, so a killed attempt leaves the parent's
  // client untouched for the retry below. The size passed must match the bytes written to the
  // downloaded file.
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
      // Clears the file placed by the previous step's retry together with any temporary file, so
      // each step starts from the case's own state.
      fs::remove_all(SuiteNative("Instalables"));
      fs::create_directories(SuiteNative("Instalables"));
      if (c.before) {
        WriteBytes(target, c.before->bytes);
        ::chmod(target.c_str(), c.before->mode);
      }
      // A completed copy consumes the downloaded file, so it has to be written again before each
      // attempt.
      WriteBytes(downloaded, bytes);
      ASSERT_TRUE(KilledAt([&] { return complete(c.target); }, at));
      struct stat st {};
      const bool there = ::stat(target.c_str(), &st) == 0;
      if (at == UpdateStep::Placed) {
        ASSERT_TRUE(there);
        EXPECT_EQ(ReadBytes(target), c.after.bytes);
        EXPECT_EQ(st.st_mode & 07777, c.after.mode);
      } else if (c.before) {
        // Before the rename the older archive must still be readable under its name with its old
        // bytes, here "viejo".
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
      // The target has to be the only entry, which also proves that the temporary file of the
      // killed copy is gone.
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
    // Run picks row 0, so the combo box must hold the action rows before any update is started.
    for (const auto& row : AgentActions::ActionRows()) combo_.addItem(ui::Q(row));
    Chdir();  // not in development mode
  }
  // This hides the base class's Prepare, which takes a Case. It lays out an installation with its
  // own settings and an old Pellamar.exe but no Nuevo.exe, so one run covers a merge, a new file
  // and a replacement.
  void Prepare() {
    fs::remove_all(suite_);
    fs::create_directories(suite_ + "/Instalables");
    WriteBytes(SuiteNative("Quorvin.ini"), kOwnIni);
    WriteBytes(SuiteNative("Pellamar.exe"), kOldScript);
    ::chmod(SuiteNative("Pellamar.exe").c_str(), 0750);
    setup_.lists["Ostrevo"] = "QUORVIN.INI\r\nNuevo.exe\r\nPellamar.exe\r\n";
    // The keys repeat the spelling used in the list, since the server offers files under those
    // names. QUORVIN.INI therefore differs from the Quorvin.ini on disk.
    setup_.files = {{"QUORVIN.INI", Offer("q", kServedIni)},
                    {"Nuevo.exe", Offer("n", kScript)},
                    {"Pellamar.exe", Offer("p", kScript)}};
    Serve();
  }
  // The result is constant and only gives the fork helpers the bool they expect. What the update
  // achieved is judged from the folder afterwards.
  bool Run() {
    automatic_ = true;
    combo_.setCurrentIndex(0);
    actions_.cmdAccion_Click();
    return true;
  }
  // Gives nothing when the name is absent, so callers can tell a missing file from an empty one.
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
    // The installation's own settings have no PCs section, so an empty role means the old file is
    // still there, and "cliente" means the merged one has been placed.
    const std::string role = updates::ReadQuorvinIni(ctx_.SuiteFolder, "PCs", "PC1");
    EXPECT_TRUE(role == "" || role == "cliente") << role;
    const std::optional<File> nuevo = At("Nuevo.exe");
    if (nuevo) {
      EXPECT_EQ(nuevo->bytes, kScript);
      EXPECT_EQ(nuevo->mode, 0755u);
    }
    // Pellamar.exe was here before the update, so it may never be missing, and its mode is 0750
    // whether its bytes are old or new.
    const std::optional<File> pellamar = At("Pellamar.exe");
    ASSERT_TRUE(pellamar);
    EXPECT_TRUE(pellamar->bytes == kScript || pellamar->bytes == kOldScript) << pellamar->bytes;
    EXPECT_EQ(pellamar->mode, 0750u);
    for (const std::string& e : Entries(suite_)) {
      if (e == "Instalables" || e == "Quorvin.ini" || e == "Pellamar.exe" || e == "Nuevo.exe") continue;
      SCOPED_TRACE(e);
      // The whole relative path is tested, so a leftover inside Instalables would fail as well:
      // temporary files are accepted only with a leading dot, directly in the suite folder.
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
    // Neither the installation's settings nor the served ones contain this entry, so a value here
    // shows that the run itself recorded it.
    EXPECT_NE(updates::ReadQuorvinIni(ctx_.SuiteFolder, "Actualizacion", "Ultima vez"), "");
    // Quorvin.ini must keep the installation's spelling, and a second file named QUORVIN.INI
    // beside it would fail this comparison.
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
    // The child counts in its own copy of this variable, and the parent's stays 0. The count runs
    // on across files: k = 6 stops at the second step of the second file, when the first is
    // already in place.
    size_t step = 0;
    const bool killed = KilledWhere([&] { return Run(); }, [&](UpdateStep) { return ++step == k; });
    // At k = 13 no step matches, so the child ends by itself, the pipe closes without a byte and
    // the helper returns false. This pins the number of steps at twelve, and a step added or lost
    // would show here.
    EXPECT_EQ(killed, k <= 12);
    ExpectWhole();
    ExpectTheNextUpdateMends();
  }
}

// A kill can fall between two files, so a mix is allowed, such as new settings beside an old
// Pellamar.exe and no Nuevo.exe. Each file is therefore judged by itself.
TEST_F(WholeUpdateKillTest, KilledAtRandomThenUpdatedAgain) {
  Prepare();
  const Timing t = TimeInChild([&] { return Run(); });
  std::mt19937 random(17122026);
  std::uniform_int_distribution<long long> anywhere(0, t.ended.count());
  for (int i = 0; i < 8; ++i) {
    const std::chrono::microseconds after(anywhere(random));
    SCOPED_TRACE("killed after " + std::to_string(after.count()) + " us of " +
                 std::to_string(t.ended.count()));
    // The mending at the end of each round leaves everything updated, so the old folder is laid
    // out again before the next kill.
    Prepare();
    RunKilledAfter([&] { return Run(); }, after);
    ExpectWhole();
    ExpectTheNextUpdateMends();
  }
}

}  // namespace
