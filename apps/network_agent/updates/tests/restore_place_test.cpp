// A restore cut short: the placing of its files killed at each of its
// steps, in a real child process, and the recovery of the next start; the
// mark that keeps another process from the folder meanwhile; a placing
// that fails half-way.
#include "apps/network_agent/updates/restore_place.h"

#include <gtest/gtest.h>

#include "apps/network_agent/updates/tests/restore_kill.h"
#include "apps/network_agent/updates/zip_tool.h"
#include "core/base/win1252.h"
#include "test_support/child_run.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using restore_kill::AsideFolders;
using restore_kill::Contents;
using updates::PlaceStep;
using Kind = updates::RecoveredRestore::Kind;

// This number is handed to MakeSuiteAndArchive and is not the count of files a restore places: a
// call with 200 gives 223. Where the true count matters, read r.files.
constexpr int kCount = 2000;

// Adds nothing to TempDirTest. Where a test loops over cases, each case takes its own numbered
// suite and work folder, so nothing a killed or failed restore leaves can be found by the next
// case.
class RestoreCutShortTest : public TempDirTest {};

// Each case builds a suite and an archive, lets a child restore it and kills the child at the
// named step. RecoverRestores then plays the next start. What it reports and the bytes in the
// folder must agree: Finished goes with the contents after a restore, Undone and Unpacking with
// those before it.
TEST_F(RestoreCutShortTest, AKilledRestoreIsWholeOrNothingAtTheNextStart) {
  // Half of 2000 is 1000, so a kill at that move has files on both sides of it. The put-back case
  // fails move 1000 and dies at step 500 of the way back, again with work done and work left.
  const size_t half = kCount / 2;
  struct Case {
    std::string why;
    restore_kill::Point pause;
    // A step made to fail before the kill. Without a failure the child would not come to
    // PuttingBack at all, so that case needs both points.
    std::optional<restore_kill::Point> fail;
    bool loseAnUnpackedFile;
    // What the recovery must report. It also picks the contents expected at the end, so a new case
    // needs no separate field for them.
    Kind kind;
  } cases[] = {
      {"killed while unpacking, before its journal", {PlaceStep::WritingJournal}, {}, false, Kind::Unpacking},
      {"killed with every old file aside, before the first move",
       {PlaceStep::KeptAside},
       {},
       false,
       Kind::Finished},
      {"killed after the first move", {PlaceStep::Moving, 1}, {}, false, Kind::Finished},
      {"killed half-way", {PlaceStep::Moving, half}, {}, false, Kind::Finished},
      {"killed after the last move", {PlaceStep::AllPlaced}, {}, false, Kind::Finished},
      {"killed half-way, a file still to place lost meanwhile",
       {PlaceStep::Moving, half},
       {},
       true,
       Kind::Undone},
      {"killed while putting back after a move failed",
       {PlaceStep::PuttingBack, half / 2},
       restore_kill::Point{PlaceStep::Moving, half},
       false,
       Kind::Undone},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The counter goes up here and is used again for the work folder, so suite3 goes with work3.
    const std::string suite = Path("suite" + std::to_string(++n));
    const restore_kill::Restore r =
        restore_kill::MakeSuiteAndArchive(suite, Path("work" + std::to_string(n)), kCount);
    // An ASSERT, since all that follows reads what the killed child left behind.
    ASSERT_TRUE(restore_kill::RestoreKilledAt(r, suite, c.pause, c.fail));
    const std::vector<std::string> asides = AsideFolders(suite);
    // One aside folder is left at whichever step the child died, even before its journal. Its path
    // is used below, so the case cannot go on without it.
    ASSERT_EQ(asides.size(), 1u);
    // Cut short, the folder is neither.
    if (c.kind == Kind::Finished && c.pause.step == PlaceStep::Moving) {
      // Shows that the kill came in the middle of the moves. If the folder already matched one of
      // the two states, the recovery could pass without doing anything.
      EXPECT_NE(Contents(suite), r.before);
      EXPECT_NE(Contents(suite), r.after);
    }
    if (c.loseAnUnpackedFile) {
      // The pause is the same as in the case before, so the lost file alone turns the result from
      // Finished to Undone: a restore that can no longer be completed has to go back.
      ASSERT_TRUE(restore_kill::LoseTheLastFileToPlace(asides[0]));
    }

    const std::vector<updates::RecoveredRestore> found = updates::RecoverRestores(suite);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, c.kind);
    EXPECT_EQ(found[0].aside, asides[0]);
    if (c.kind != Kind::Unpacking) {
      // The count is compared only when the child got past writing its journal. A restore cut
      // while unpacking is not held to any number of files.
      EXPECT_EQ(found[0].files, r.files);
    }
    // Whole one way or the other, byte for byte, the link and the FIFO too.
    EXPECT_TRUE(Contents(suite) == (c.kind == Kind::Finished ? r.after : r.before));
    // The aside folder must go after an undone restore as well as after a finished one.
    EXPECT_TRUE(AsideFolders(suite).empty());
    // Nothing is left for a later start.
    EXPECT_TRUE(updates::RecoverRestores(suite).empty());
  }
}

// The child is stopped, not killed, so its mark on the folder still counts. While it lives, the
// recovery, a second mark and a second extraction must each give way. Once it is killed, the same
// folder can be recovered.
TEST_F(RestoreCutShortTest, ARestoreThatAnotherProcessRunsIsLeftToIt) {
  const std::string suite = Path("suite");
  const restore_kill::Restore r = restore_kill::MakeSuiteAndArchive(suite, Path("work"), 200);
  // Asked before the child exists, so that the true answer further down can only come from the
  // child.
  EXPECT_FALSE(updates::RestoreRunsIn(suite));
  // A child that places files and stops half-way, alive.
  restore_kill::StoppedRestore child(r, suite, {PlaceStep::Moving, 100});
  ASSERT_TRUE(child.stopped());
  EXPECT_TRUE(updates::RestoreRunsIn(suite));
  // A start meanwhile leaves its aside folder alone, and so does a second
  // restore.
  EXPECT_TRUE(updates::RecoverRestores(suite, std::chrono::milliseconds(0)).empty());
  // An empty result could also mean that the folder was removed without a report. The count shows
  // that it is still there for the child to go on with.
  EXPECT_EQ(AsideFolders(suite).size(), 1u);
  {
    // The block ends this object before Extract is called, so the refusals below are owed to the
    // child's mark and not to one this process tried to take.
    const updates::RestoreMark mark(suite, std::chrono::milliseconds(0));
    EXPECT_FALSE(mark.held());
  }
  std::string message;
  std::vector<std::string> refused;
  EXPECT_FALSE(updates::ZipTool::Extract(ospath::SuiteForm(r.archive), ospath::SuiteForm(suite),
                                         {"*.ini", "*.dbs"}, message, refused));
  // The message comes in Windows-1252, so the UTF-8 text written here is converted before the two
  // are compared.
  EXPECT_EQ(message, win1252::FromUtf8("Otra copia de Quorvin está restaurando ficheros en la carpeta del "
                                       "sistema. No se ha restaurado nada."));
  // Still the child's one folder: the refused extraction left none of its own.
  EXPECT_EQ(AsideFolders(suite).size(), 1u);
  // Refused before anything is unpacked: a bound that the unpacking would
  // pass at once is never reached.
  EXPECT_FALSE(updates::ZipTool::Extract(ospath::SuiteForm(r.archive), ospath::SuiteForm(suite),
                                         {"*.ini", "*.dbs"}, message, refused, 30, 1));
  EXPECT_EQ(message, win1252::FromUtf8("Otra copia de Quorvin está restaurando ficheros en la carpeta del "
                                       "sistema. No se ha restaurado nada."));
  EXPECT_EQ(AsideFolders(suite).size(), 1u);
  EXPECT_TRUE(child.Kill());
  // Its mark went with it.
  EXPECT_FALSE(updates::RestoreRunsIn(suite));
  // With the mark gone, the plain call picks up what it had to leave alone before. The child
  // stopped at move 100 of 223, and the recovery carries the rest through.
  const auto found = updates::RecoverRestores(suite);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, Kind::Finished);
  EXPECT_TRUE(Contents(suite) == r.after);
  EXPECT_TRUE(AsideFolders(suite).empty());
}

// Here the process lives on and a step reports failure, so the extraction itself must undo its
// work and needs no later start. Each row fails one step of a fresh suite and expects the old
// contents, no aside folder and a message that says what failed.
TEST_F(RestoreCutShortTest, AMoveThatFailsHalfWayPutsEveryFileBack) {
  // Before the journal, before the first move, half-way, at the last
  // one, and after all; what the message names.
  const std::string aFile = " no pudo ponerse en la carpeta del sistema. No se ha restaurado nada.";
  const struct {
    PlaceStep step;
    size_t index;
    // Only a part of the message. For a file it begins after the file's name, which is why the
    // text starts with a space and is searched for, not compared whole.
    std::string said;
  } failures[] = {{PlaceStep::WritingJournal, 0,
                   "El registro de la recuperación no pudo escribirse en la carpeta del sistema. No se ha "
                   "restaurado nada."},
                  {PlaceStep::KeptAside, 0, aFile},
                  {PlaceStep::Moving, 0, aFile},
                  {PlaceStep::Moving, 100, aFile},
                  {PlaceStep::Moving, 222, aFile},
                  {PlaceStep::AllPlaced, 0, aFile}};
  int n = 0;
  for (const auto& f : failures) {
    // The trace is taken before the counter goes up, so it is one behind the folder: trace 3 is
    // suite4, the failure at move 100.
    SCOPED_TRACE(n);
    const std::string suite = Path("suite" + std::to_string(++n));
    const restore_kill::Restore r =
        restore_kill::MakeSuiteAndArchive(suite, Path("work" + std::to_string(n)), 200);
    // The table relies on this number: with 223 files the moves run from 0 to 222, so index 222 is
    // the last one. If the archive ever holds another count, that row must change too.
    ASSERT_EQ(r.files, 223u);
    // A hook that returns false makes the step fail. It holds a reference to the current row, so
    // it must be cleared before the loop goes on.
    updates::SetPlaceStepHook([&](PlaceStep s, size_t i) { return !(s == f.step && i == f.index); });
    std::string message;
    std::vector<std::string> refused;
    EXPECT_FALSE(updates::ZipTool::Extract(ospath::SuiteForm(r.archive), ospath::SuiteForm(suite),
                                           {"*.ini", "*.dbs"}, message, refused));
    updates::SetPlaceStepHook({});
    EXPECT_NE(win1252::ToUtf8(message).find(f.said), std::string::npos) << message;
    EXPECT_TRUE(Contents(suite) == r.before);
    EXPECT_TRUE(AsideFolders(suite).empty());
  }
}

// On this system a backslash is an ordinary character in a name, so the first folder is one
// folder, while its twin is two, one inside the other. Both are really made, so a path that went
// through the suite's text would hit an existing file without an error, and only the contents
// would show it.
TEST_F(RestoreCutShortTest, FoldersNamedOutsideWindows1252OrWithABackslashKeepTheirOwnFiles) {
  // Each with the folder that a round trip through the suite's text would
  // take for it ("?" for what Windows-1252 lacks, "\\" as a separator).
  const std::pair<const char*, const char*> folders[] = {{"Иван\\Петр", "\?\?\?\?/\?\?\?\?"},
                                                         {"Łódź", "?ód\?"}};
  for (const auto& [folder, twin] : folders) {
    SCOPED_TRACE(folder);
    const std::string dir = Path(folder), sibling = Path(twin);
    fs::create_directories(dir);
    fs::create_directories(sibling);
    WriteBytes(dir + "/Año.ini", "viejo");
    WriteBytes(sibling + "/Año.ini", "ajeno");
    // Builds by hand the aside folder that an extraction would have filled. It is called before
    // each placing, because the failed one has removed the folder by then.
    auto unpack = [&] {
      const std::string aside = dir + "/.restaurar-prueba";
      WriteBytes(aside + "/contenido/Año.ini", "nuevo");
      WriteBytes(aside + "/contenido/Nuevo.ini", "agregado");
      fs::create_directories(aside + "/anteriores");
      return aside;
    };
    // Pairs each name in the suite with its unpacked copy. The order counts: index 0 replaces an
    // existing file, index 1 adds a new one.
    const auto files = [&](const std::string& aside) {
      return std::vector<updates::RestoredFile>{{"Año.ini", aside + "/contenido/Año.ini"},
                                                {"Nuevo.ini", aside + "/contenido/Nuevo.ini"}};
    };
    const auto before = Contents(dir);
    // A move that fails puts all back.
    updates::SetPlaceStepHook([](PlaceStep s, size_t i) { return !(s == PlaceStep::Moving && i == 1); });
    std::string aside = unpack();
    updates::PlaceResult r = updates::PlaceRestoredFiles(dir, aside, files(aside));
    EXPECT_EQ(r.outcome, updates::PlaceResult::Outcome::NotPlaced);
    // The hook fails move 1, which is Nuevo.ini. By then Año.ini has already been replaced, so the
    // comparison below also proves that it was put back.
    EXPECT_EQ(r.notPlaced, "Nuevo.ini");
    EXPECT_TRUE(Contents(dir) == before);
    EXPECT_TRUE(AsideFolders(dir).empty());
    // Cut while its aside folder goes, it is found whole at the start,
    // and what is left of that folder goes without a word.
    updates::SetPlaceStepHook([](PlaceStep s, size_t) { return s != PlaceStep::Cleaning; });
    aside = unpack();
    r = updates::PlaceRestoredFiles(dir, aside, files(aside));
    updates::SetPlaceStepHook({});
    // Cleaning comes after the files are in place, so its failure does not change the outcome. The
    // hook is already cleared, so it cannot stop the recovery below.
    EXPECT_EQ(r.outcome, updates::PlaceResult::Outcome::Placed);
    EXPECT_EQ(r.placed, 2u);
    ASSERT_EQ(AsideFolders(dir).size(), 1u);
    EXPECT_TRUE(updates::RecoverRestores(dir).empty());
    EXPECT_EQ(ReadBytes(dir + "/Año.ini"), "nuevo");
    EXPECT_EQ(ReadBytes(dir + "/Nuevo.ini"), "agregado");
    EXPECT_EQ(ReadBytes(sibling + "/Año.ini"), "ajeno");
    EXPECT_FALSE(fs::exists(sibling + "/Nuevo.ini"));
    EXPECT_TRUE(AsideFolders(dir).empty());
  }
}

// Fills the suite with things that carry the prefix of an aside folder but must not be acted on,
// next to one real leftover, and runs the recovery once. The checks cover both what it reports and
// what it leaves untouched.
TEST_F(RestoreCutShortTest, TheStartTouchesOnlyAsideFoldersOfThisUserAndNeverFollowsOrOpensWhatIsNoFile) {
  const std::string dir = Path("suite"), outside = Path("fuera");
  fs::create_directories(dir);
  WriteBytes(outside + "/x.ini", "ajeno");
  WriteBytes(dir + "/x.ini", "mio");
  const std::string journal =
      "Quorvin restauracion 2\nx.ini\tcontenido/x.ini\t-\tf5:0123456789abcdef\t-\nfin\t1\n";
  WriteBytes(outside + "/diario", journal);
  // The folder behind this link has a diario and an x.ini of its own, so a recovery that followed
  // it would find a journal to work on outside the suite.
  fs::create_directory_symlink(outside, dir + "/.restaurar-enlace");
  WriteBytes(dir + "/.restaurar-fichero", "x");
  ::mkfifo((dir + "/.restaurar-fifo").c_str(), 0644);
  // A journal that is a FIFO, a link, or names a place out of the folder.
  ::mkdir((dir + "/.restaurar-diario-fifo").c_str(), 0700);
  ::mkfifo((dir + "/.restaurar-diario-fifo/diario").c_str(), 0644);
  ::mkdir((dir + "/.restaurar-diario-enlace").c_str(), 0700);
  fs::create_symlink(outside + "/diario", dir + "/.restaurar-diario-enlace/diario");
  // Here the name of the file leads out: %2F stands for a slash, so from the suite it reads
  // ../fuera/x.ini, the very file whose contents are checked below.
  WriteBytes(
      dir + "/.restaurar-diario-fuera/diario",
      "Quorvin restauracion 2\n..%2Ffuera%2Fx.ini\tcontenido/x.ini\t-\tf5:0123456789abcdef\t-\nfin\t1\n");
  // Here the source leads out. From the aside folder, the first .. reaches the suite and the
  // second its parent, which ends at the same fuera/x.ini.
  WriteBytes(dir + "/.restaurar-diario-fuera2/diario",
             "Quorvin restauracion 2\nx.ini\t../../fuera/x.ini\t-\tf5:0123456789abcdef\t-\nfin\t1\n");
  // Cut before its journal: nothing had moved.
  WriteBytes(dir + "/.restaurar-vacio/contenido/x.ini", "nuevo");
  // Another user's, his agent's to finish.
  const bool root = ::geteuid() == 0;
  // Giving a folder to another user needs root. Without it this part is left out and the rest
  // still runs.
  if (root) {
    WriteBytes(dir + "/.restaurar-ajeno/diario", journal);
    fs::permissions(dir + "/.restaurar-ajeno", fs::perms::owner_all);
    ASSERT_EQ(::chown((dir + "/.restaurar-ajeno").c_str(), testing_support::kOtherUser,
                      testing_support::kOtherGroup),
              0);
  }

  std::map<std::string, Kind> kinds;
  // Keyed by folder name, so the order in which the folders are reported does not matter.
  for (const auto& f : updates::RecoverRestores(dir)) kinds[fs::path(f.aside).filename().string()] = f.kind;
  const std::map<std::string, Kind> expected = {{".restaurar-diario-enlace", Kind::Stuck},
                                                {".restaurar-diario-fifo", Kind::Stuck},
                                                {".restaurar-diario-fuera", Kind::Stuck},
                                                {".restaurar-diario-fuera2", Kind::Stuck},
                                                {".restaurar-vacio", Kind::Unpacking}};
  // The maps must match whole, so the link, the plain file, the FIFO and the other user's folder
  // must also be missing from the report.
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(ReadBytes(dir + "/x.ini"), "mio");
  EXPECT_EQ(ReadBytes(outside + "/x.ini"), "ajeno");
  EXPECT_EQ(ReadBytes(outside + "/diario"), journal);
  EXPECT_TRUE(fs::is_symlink(dir + "/.restaurar-enlace"));
  EXPECT_TRUE(fs::is_regular_file(dir + "/.restaurar-fichero"));
  EXPECT_TRUE(fs::is_fifo(dir + "/.restaurar-fifo"));
  // Getting this far says something too: a plain blocking open of a FIFO for reading waits for a
  // writer, and there is none here.
  EXPECT_TRUE(fs::is_fifo(dir + "/.restaurar-diario-fifo/diario"));
  EXPECT_FALSE(fs::exists(dir + "/.restaurar-vacio"));
  if (root) {
    EXPECT_TRUE(fs::exists(dir + "/.restaurar-ajeno/diario"));
  }
}

// Replacing a file takes write permission on its folder, not on the file, unless the sticky bit is
// set. So another user can restore over root's file in the first two folders and not in the third,
// where his own file must come back as well.
TEST_F(RestoreCutShortTest, AnotherUsersFilesAreKeptByCopyOrRefusedAndPutBackWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run a restore as another user";
  // A plain, a setgid and a sticky folder everyone may write, each with a
  // file of root's and one of the other user's.
  const struct {
    const char* name;
    fs::perms mode;
    bool sticky;
  } folders[] = {{"comun", fs::perms::all, false},
                 {"setgid", fs::perms::all | fs::perms::set_gid, false},
                 {"sticky", fs::perms::all | fs::perms::sticky_bit, true}};
  // The other user needs only to pass through the temporary folder to reach the ones inside it, so
  // he gets the execute bit and no more.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);
  for (const auto& f : folders) {
    SCOPED_TRACE(f.name);
    const std::string dir = Path(f.name);
    fs::create_directories(dir);
    // Set after the folder is made, because the umask would take bits away from a mode given at
    // creation.
    fs::permissions(dir, f.mode);
    WriteBytes(dir + "/Ajeno.ini", "de root");
    WriteBytes(dir + "/Propio.ini", "suyo");
    ASSERT_EQ(
        ::chown((dir + "/Propio.ini").c_str(), testing_support::kOtherUser, testing_support::kOtherGroup), 0);
    const auto before = Contents(dir);
    // As the other user: a whole restore, then one whose end fails and is
    // put back.
    for (const bool failAtTheEnd : {true, false}) {
      // The failing run goes first. It must leave the folder as it was, so the whole run that
      // follows starts from the same contents.
      const std::optional<std::string> said = testing_support::RunInChild(
          [&] {
            pump::SetEventPump({});
            const std::string aside = dir + "/.restaurar-otro";
            ::mkdir(aside.c_str(), 0700);
            WriteBytes(aside + "/contenido/Propio.ini", "nuevo propio");
            WriteBytes(aside + "/contenido/Ajeno.ini", "nuevo ajeno");
            if (failAtTheEnd)
              updates::SetPlaceStepHook([](PlaceStep s, size_t) { return s != PlaceStep::AllPlaced; });
            const updates::PlaceResult r =
                updates::PlaceRestoredFiles(dir, aside,
                                            {{"Propio.ini", aside + "/contenido/Propio.ini"},
                                             {"Ajeno.ini", aside + "/contenido/Ajeno.ini"}});
            // The outcome goes back as its number in the enum, followed by the file that was not
            // placed: "0:" is a whole restore, "1:Ajeno.ini" one that was not. A change in the
            // order of Outcome changes these texts.
            return std::to_string(static_cast<int>(r.outcome)) + ":" + r.notPlaced;
          },
          {.asOtherUser = true});
      ASSERT_TRUE(said.has_value());
      EXPECT_TRUE(AsideFolders(dir).empty());
      if (f.sticky) {
        // Root's file cannot give way to the other user's: nothing placed.
        EXPECT_EQ(*said, "1:Ajeno.ini");
        EXPECT_TRUE(Contents(dir) == before);
      } else if (failAtTheEnd) {
        // Both files had been moved when the end failed. The failure is told under the last name
        // in the list.
        EXPECT_EQ(*said, "1:Ajeno.ini");
        EXPECT_TRUE(Contents(dir) == before);
      } else {
        EXPECT_EQ(*said, "0:");
        EXPECT_EQ(ReadBytes(dir + "/Propio.ini"), "nuevo propio");
        EXPECT_EQ(ReadBytes(dir + "/Ajeno.ini"), "nuevo ajeno");
      }
    }
  }
}

}  // namespace
