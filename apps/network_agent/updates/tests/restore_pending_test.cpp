// A restore cut short and still pending when the user restores again: the
// new restore first finishes or undoes it as a start would, or, where
// that cannot be done, refuses and says where the files before it are
// kept; a later start never takes the new restore's files for the pending
// one's.  The new restore is killed at every step of that settling and of
// its own placing, and at random, then the start runs.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "apps/network_agent/updates/restore_place.h"
#include "apps/network_agent/updates/tests/restore_kill.h"
#include "core/base/win1252.h"
#include "core/files/shown_path.h"
#include "test_support/child_run.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using restore_kill::AsideFolders;
using restore_kill::Contents;
using restore_kill::Point;
using updates::PlaceStep;
using Kind = updates::RecoveredRestore::Kind;
using Folder = std::map<std::string, std::string>;

// A second backup of the same files, each with other bytes: the folder as
// it leaves it, found by restoring it over the folder as it was before.
struct Second {
  std::string archive;
  Folder after;
};
Second MakeSecond(const std::string& suite, const std::string& work, const restore_kill::Restore& r) {
  const std::string fresh = work + "/segundos";
  fs::create_directories(fresh);
  for (const std::string& name : restore_kill::Brought(r))
    WriteBytes(fresh + "/" + name,
               name == "Quorvin.ini"
                   ? "[Programas verificados]\r\n" + restore_kill::kTheirs + "\r\n[PCs]\r\nPC1=segundo\r\n"
                   : "segundo " + name);
  Second s{work + "/segundo.zip", {}};
  updates::ZipTool::Add(ospath::SuiteForm(s.archive), ospath::SuiteForm(fresh), {"*.ini", "*.dbs"});
  restore_kill::Recreate(suite, r.before);
  if (restore_kill::RunRestore(s.archive, suite)) s.after = Contents(suite);
  return s;
}

std::string RestoreMessage(const std::string& archive, const std::string& suite) {
  std::string message;
  std::vector<std::string> refused;
  if (updates::ZipTool::Extract(ospath::SuiteForm(archive), ospath::SuiteForm(suite), {"*.ini", "*.dbs"},
                                message, refused))
    return "";
  return win1252::ToUtf8(message);
}

std::string PendingMessage(const std::string& aside) {
  return "Una recuperación anterior de la configuración quedó a medias y no pudo completarse ni deshacerse; "
         "los ficheros de antes de ella se conservan en " +
         win1252::ToUtf8(ospath::ShownNativePath(aside)) +
         ". Mientras esté pendiente no se restaura otra, para no mezclar las dos: cuando ya no necesite esos "
         "ficheros, borre esa carpeta y repita la recuperación. No se ha restaurado nada.";
}

class RestorePendingTest : public TempDirTest {
 protected:
  // The restore killed half-way, and what is left of it made as asked.
  void CutHalfWay(const restore_kill::Restore& r, const std::string& suite) {
    restore_kill::Recreate(suite, r.before);
    ASSERT_TRUE(restore_kill::RestoreKilledAt(r, suite, {PlaceStep::Moving, r.files / 2}));
    ASSERT_EQ(AsideFolders(suite).size(), 1u);
  }
};

// What is done to the restore cut short before the second restore runs.
enum class Left {
  ToFinish,     // nothing: a start would finish it
  ToPutBack,    // a file still to place lost: a start would put back
  Edited,       // a placed file edited, then a start: it can be neither
  Damaged,      // a bit of its journal flipped
  BuildBefore,  // its journal as the build before wrote it
  Others,       // its aside folder another user's (root only)
  // Left so, then tried as its own user (another one, where the test runs
  // as root), and once readable again:
  AsideLocked,       // its aside folder 0000
  AsideUnlisted,     // its aside folder 0300: every name in it is reached
  JournalLocked,     // its journal 0300
  JournalReadFails,  // its journal's read fails as on a failing disk
  WaitingEdited,     // a file still to place edited by the user
};

// Whether the restore left so is tried as another user, where the test
// runs as root (the mode of a file binds no one else).
bool AsItsOwnUser(Left left) {
  return left == Left::AsideLocked || left == Left::AsideUnlisted || left == Left::JournalLocked;
}

// What a start found, as a text: each restore's kind.
std::string Kinds(const std::vector<updates::RecoveredRestore>& found) {
  std::string out;
  for (const auto& f : found) out += std::to_string(static_cast<int>(f.kind)) + ";";
  return out;
}

TEST_F(RestorePendingTest, ASecondRestoreSettlesThePendingOneOrRefusesAndTheNextStartLeavesItAsItIs) {
  const std::string suite = Path("suite");
  const restore_kill::Restore r = restore_kill::MakeRestore(suite, Path("work"), 5);
  const Second second = MakeSecond(suite, Path("work"), r);
  ASSERT_FALSE(second.after.empty());
  const struct {
    const char* why;
    Left left;
    bool sameBackup;  // the second restore brings the first one's backup again
  } cases[] = {
      {"cut short, to be finished", Left::ToFinish, false},
      {"cut short, to be put back", Left::ToPutBack, false},
      {"cut short, to be finished, the same backup again", Left::ToFinish, true},
      {"neither finished nor undone: a placed file edited", Left::Edited, false},
      {"neither finished nor undone, the same backup again", Left::Edited, true},
      {"its journal damaged", Left::Damaged, true},
      {"its journal written by the build before", Left::BuildBefore, false},
      {"another user's", Left::Others, true},
      {"its aside folder 0000", Left::AsideLocked, false},
      {"its aside folder 0300", Left::AsideUnlisted, false},
      {"its journal 0300", Left::JournalLocked, true},
      {"its journal's read failing", Left::JournalReadFails, false},
      {"a file still to place edited by the user", Left::WaitingEdited, false},
  };
  const bool root = ::geteuid() == 0;
  if (root) fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.left == Left::Others && !root) {
      std::cout << "another user's aside folder needs root to be made; not tried\n";
      continue;
    }
    CutHalfWay(r, suite);
    const std::string aside = AsideFolders(suite)[0];
    const bool asOther = root && AsItsOwnUser(c.left);
    if (asOther) {
      for (const auto& e : fs::recursive_directory_iterator(suite))
        ASSERT_EQ(::lchown(e.path().c_str(), testing_support::kOtherUser, testing_support::kOtherGroup), 0);
      ASSERT_EQ(::chown(suite.c_str(), testing_support::kOtherUser, testing_support::kOtherGroup), 0);
    }
    // The mode that keeps it from being read, and the one that lets it.
    std::string locked;
    mode_t lockedMode = 0, readableMode = 0;
    switch (c.left) {
      case Left::ToFinish:
        break;
      case Left::ToPutBack:
        ASSERT_TRUE(restore_kill::LoseTheLastFileToPlace(aside));
        break;
      case Left::Edited: {
        // The first file placed, edited by hand: the start can do nothing.
        std::string placed;
        const Folder now = Contents(suite);
        for (const std::string& name : restore_kill::Brought(r))
          if (placed.empty() && name != "Quorvin.ini" && now.count(name) && now.at(name) == r.after.at(name))
            placed = name;
        ASSERT_FALSE(placed.empty()) << restore_kill::Brought(r).size() << " " << now.size();
        WriteBytes(suite + "/" + placed, "editado a mano");
        const auto found = updates::RecoverRestores(suite);
        ASSERT_EQ(found.size(), 1u);
        ASSERT_EQ(found[0].kind, Kind::Stuck);
        break;
      }
      case Left::Damaged: {
        std::string journal = ReadBytes(aside + "/diario");
        journal[journal.find("f00000.ini")] ^= 1;  // "g00000.ini"
        WriteBytes(aside + "/diario", journal);
        break;
      }
      case Left::BuildBefore: {
        std::string journal = ReadBytes(aside + "/diario");
        journal.replace(0, journal.find('\n'), "Quorvin restauracion 2");
        const size_t sum = journal.rfind('\t');
        journal.erase(sum, journal.size() - 1 - sum);
        WriteBytes(aside + "/diario", journal);
        break;
      }
      case Left::Others:
        for (const auto& e : fs::recursive_directory_iterator(aside))
          ASSERT_EQ(::lchown(e.path().c_str(), testing_support::kOtherUser, testing_support::kOtherGroup), 0);
        ASSERT_EQ(::chown(aside.c_str(), testing_support::kOtherUser, testing_support::kOtherGroup), 0);
        break;
      case Left::AsideLocked:
      case Left::AsideUnlisted:
        locked = aside;
        lockedMode = c.left == Left::AsideLocked ? 0 : 0300;
        readableMode = 0700;
        break;
      case Left::JournalLocked:
        locked = aside + "/diario";
        lockedMode = 0300;
        readableMode = 0600;
        break;
      case Left::JournalReadFails:
        updates::SetPlaceStepHook([](PlaceStep s, size_t) { return s != PlaceStep::ReadingJournal; });
        break;
      case Left::WaitingEdited: {
        // The last file of the archive's list is still to place, as it was.
        const std::string last = restore_kill::Brought(r).back();
        ASSERT_EQ(Contents(suite)[last], r.before.at(last));
        WriteBytes(suite + "/" + last, "editado a mano");
        break;
      }
    }
    if (!locked.empty()) {
      ASSERT_EQ(::chmod(locked.c_str(), lockedMode), 0);
    }
    // Where the test runs as root, a mode binds it in no way: the restore
    // and the start run as the user they belong to.
    const auto asUser = [&](const std::function<std::string()>& step) {
      if (!asOther) return step();
      return testing_support::RunInChild(
                 [&] {
                   pump::SetEventPump({});
                   return step();
                 },
                 {.asOtherUser = true})
          .value_or("(the child failed)");
    };
    const bool settles = c.left == Left::ToFinish || c.left == Left::ToPutBack ||
                         c.left == Left::BuildBefore || c.left == Left::AsideUnlisted ||
                         c.left == Left::WaitingEdited;
    const Folder pending = Contents(suite);
    const std::string archive = c.sameBackup ? r.archive : second.archive;
    const Folder whole = c.sameBackup ? r.after : second.after;

    const std::string said = asUser([&] { return RestoreMessage(archive, suite); });
    if (settles) {
      EXPECT_EQ(said, "");
      EXPECT_TRUE(Contents(suite) == whole);
      EXPECT_TRUE(AsideFolders(suite).empty());
    } else {
      if (c.left == Left::Others)
        EXPECT_EQ(
            said,
            "Una recuperación de la configuración que hizo otro usuario en la carpeta del sistema quedó a "
            "medias; los ficheros de antes de ella se conservan en " +
                win1252::ToUtf8(ospath::ShownNativePath(aside)) +
                ", y su Quorvin la completará o deshará al iniciarse. Mientras esté pendiente no se "
                "restaura otra, para no mezclar las dos. No se ha restaurado nada.");
      else
        EXPECT_EQ(said, PendingMessage(aside));
      EXPECT_TRUE(Contents(suite) == pending);
      EXPECT_EQ(AsideFolders(suite), std::vector<std::string>{aside});
    }
    // The next start leaves a whole restore as it is; a pending one stays
    // pending, its files kept.
    const std::string found = asUser([&] { return Kinds(updates::RecoverRestores(suite)); });
    if (settles) {
      EXPECT_EQ(found, "");
      EXPECT_TRUE(Contents(suite) == whole);
    } else {
      EXPECT_TRUE(Contents(suite) == pending);
      EXPECT_EQ(AsideFolders(suite), std::vector<std::string>{aside});
      if (c.left != Left::Others) {
        EXPECT_EQ(found, std::to_string(static_cast<int>(Kind::Stuck)) + ";");
      }
    }
    updates::SetPlaceStepHook({});
    // Readable again, it is finished as it was cut, and never taken for
    // one done or deleted before.
    if (!settles && (!locked.empty() || c.left == Left::JournalReadFails)) {
      if (!locked.empty()) {
        ASSERT_EQ(::chmod(locked.c_str(), readableMode), 0);
      }
      EXPECT_EQ(asUser([&] { return Kinds(updates::RecoverRestores(suite)); }),
                std::to_string(static_cast<int>(Kind::Finished)) + ";");
      EXPECT_TRUE(Contents(suite) == r.after);
      EXPECT_TRUE(AsideFolders(suite).empty());
    }
    if (fs::exists(fs::symlink_status(aside))) ::chmod(aside.c_str(), 0700);
    fs::remove_all(aside);
  }
}

// The states the folder may be left in once the start ran: the pending
// restore finished (or put back) with the second restore not placed, or
// the second one whole.
std::string Check(const std::string& suite, const std::set<Folder>& allowed,
                  const std::vector<updates::RecoveredRestore>& found) {
  std::string broken;
  if (!allowed.count(Contents(suite))) broken += "neither state; ";
  if (!AsideFolders(suite).empty()) broken += "left aside; ";
  if (updates::RestoreRunsIn(suite)) broken += "mark held; ";
  for (const auto& f : found)
    if (f.kind == Kind::Stuck) broken += "stuck; ";
  if (!updates::RecoverRestores(suite).empty()) broken += "a second start found one; ";
  return broken;
}

TEST_F(RestorePendingTest, ASecondRestoreKilledWhileItSettlesThePendingOneOrPlacesItsOwnThenAStart) {
  const std::string suite = Path("suite");
  const restore_kill::Restore r = restore_kill::MakeRestore(suite, Path("work"), 5);
  const Second second = MakeSecond(suite, Path("work"), r);
  ASSERT_FALSE(second.after.empty());
  const size_t last = r.files - 1, half = r.files / 2;
  std::mt19937 random(20261218);
  for (const bool lose : {false, true}) {
    SCOPED_TRACE(lose ? "the pending one put back" : "the pending one finished");
    const std::set<Folder> allowed = {lose ? r.before : r.after, second.after};
    const auto pending = [&] {
      CutHalfWay(r, suite);
      if (lose) {
        ASSERT_TRUE(restore_kill::LoseTheLastFileToPlace(AsideFolders(suite)[0]));
      }
    };
    // The settling's steps come first; the second restore's own come
    // after them (a second time, for those both take).
    std::vector<Point> points = {{PlaceStep::ReadingJournal}};
    if (lose) {
      points.insert(points.end(), {{PlaceStep::Undoing},
                                   {PlaceStep::PuttingBack, last},
                                   {PlaceStep::PuttingBack, 0},
                                   {PlaceStep::Cleaning}});
      for (const size_t i : {size_t{0}, half, last}) points.push_back({PlaceStep::Moving, i});
      points.push_back({PlaceStep::Cleaning, 0, 2});
    } else {
      for (const size_t i : {size_t{0}, half, last}) points.push_back({PlaceStep::Moving, i});
      points.push_back({PlaceStep::AllPlaced});
      points.push_back({PlaceStep::Cleaning});
      for (const size_t i : {size_t{0}, half, last}) points.push_back({PlaceStep::Moving, i, 2});
      points.push_back({PlaceStep::AllPlaced, 0, 2});
      points.push_back({PlaceStep::Cleaning, 0, 2});
    }
    points.push_back({PlaceStep::WritingJournal});
    points.push_back({PlaceStep::KeptAside});
    for (const Point& p : points) {
      SCOPED_TRACE(static_cast<int>(p.step) * 100000 + static_cast<int>(p.index) * 10 + p.nth);
      pending();
      {
        restore_kill::StoppedChild child([&] { return restore_kill::RunRestore(second.archive, suite); }, p);
        ASSERT_TRUE(child.stopped());
        ASSERT_TRUE(child.Kill());
      }
      EXPECT_EQ(Check(suite, allowed, updates::RecoverRestores(suite)), "");
    }
    // And at random over the whole of it.
    pending();
    const auto run = [&] { return restore_kill::RunRestore(second.archive, suite); };
    const auto whole = restore_kill::TimeInChild(run);
    ASSERT_TRUE(Contents(suite) == second.after);
    std::uniform_int_distribution<long> at(0, whole.count());
    for (int k = 0; k < 8; ++k) {
      pending();
      const std::chrono::microseconds after(at(random));
      SCOPED_TRACE(after.count());
      restore_kill::KilledAfter(run, after);
      EXPECT_EQ(Check(suite, allowed, updates::RecoverRestores(suite)), "");
    }
  }
}

}  // namespace

namespace {

// A restore left to be put back, whose first file had taken the place of
// the first link of Quorvin.ini's chain: the second restore puts that link
// back before it knows the chain, so its file on the chain that link leads
// to again keeps this installation's fingerprints.
TEST_F(RestorePendingTest, QuorvinInisChainIsKnownAsTheSettlingLeftIt) {
  using restore_kill::kRestoredIni;
  using restore_kill::kTheirIni;
  const std::string suite = Path("suite");
  fs::create_directories(suite);
  WriteBytes(suite + "/Real.ini", restore_kill::kOurIni);
  fs::create_symlink("L1.ini", suite + "/Quorvin.ini");
  fs::create_symlink("L2.ini", suite + "/L1.ini");
  fs::create_symlink("Real.ini", suite + "/L2.ini");
  const restore_kill::Restore first = restore_kill::MakeArchive(
      suite, Path("work"), "primero.zip",
      {{"L1.ini", {"", kTheirIni}}, {"M0.ini", {"a", "b"}}, {"M1.ini", {"a", "b"}}, {"M2.ini", {"a", "b"}}});
  // L1.ini and M0.ini placed, M1.ini refused: killed before putting back.
  ASSERT_TRUE(restore_kill::RestoreKilledAt(first, suite, {PlaceStep::Undoing}, Point{PlaceStep::Moving, 2}));
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(suite + "/L1.ini")));
  const restore_kill::Restore second =
      restore_kill::MakeArchive(suite, Path("work"), "segundo.zip", {{"L2.ini", {"", kTheirIni}}});
  EXPECT_EQ(RestoreMessage(second.archive, suite), "");
  EXPECT_EQ(fs::read_symlink(suite + "/L1.ini"), "L2.ini");
  EXPECT_EQ(ReadBytes(suite + "/L2.ini"), kRestoredIni);
  EXPECT_EQ(ReadBytes(suite + "/Quorvin.ini"), kRestoredIni);
  EXPECT_EQ(ReadBytes(suite + "/M0.ini"), "a");
  EXPECT_TRUE(AsideFolders(suite).empty());
}

}  // namespace
