// A restore cut short: the placing of its files killed at each of its
// steps, in a real child process, and the recovery of the next start; the
// mark that keeps another process from the folder meanwhile; a placing
// that fails half-way.
#include "apps/network_agent/updates/restore_place.h"

#include <gtest/gtest.h>

#include "apps/network_agent/updates/tests/restore_kill.h"
#include "apps/network_agent/updates/zip_tool.h"
#include "core/base/win1252.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using restore_kill::AsideFolders;
using restore_kill::Contents;
using updates::PlaceStep;
using Kind = updates::RecoveredRestore::Kind;

constexpr int kCount = 2000;

class RestoreCutShortTest : public TempDirTest {};

TEST_F(RestoreCutShortTest, AKilledRestoreIsWholeOrNothingAtTheNextStart) {
  const size_t half = kCount / 2;
  struct Case {
    std::string why;
    restore_kill::Point pause;
    std::optional<restore_kill::Point> fail;
    bool loseAnUnpackedFile;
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
      {"killed while its aside folder goes", {PlaceStep::Cleaning}, {}, false, Kind::Finished},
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
    const std::string suite = Path("suite" + std::to_string(++n));
    const restore_kill::Restore r =
        restore_kill::MakeSuiteAndArchive(suite, Path("work" + std::to_string(n)), kCount);
    ASSERT_TRUE(restore_kill::RestoreKilledAt(r, suite, c.pause, c.fail));
    const std::vector<std::string> asides = AsideFolders(suite);
    ASSERT_EQ(asides.size(), 1u);
    // Cut short, the folder is neither.
    if (c.kind == Kind::Finished && c.pause.step == PlaceStep::Moving) {
      EXPECT_NE(Contents(suite), r.before);
      EXPECT_NE(Contents(suite), r.after);
    }
    if (c.loseAnUnpackedFile) fs::remove(asides[0] + "/contenido/f01999.ini");

    const std::vector<updates::RecoveredRestore> found = updates::RecoverRestores(suite);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, c.kind);
    EXPECT_EQ(found[0].aside, asides[0]);
    if (c.kind != Kind::Unpacking) {
      EXPECT_EQ(found[0].files, r.files);
    }
    // Whole one way or the other, byte for byte, the link and the FIFO too.
    EXPECT_TRUE(Contents(suite) == (c.kind == Kind::Finished ? r.after : r.before));
    EXPECT_TRUE(AsideFolders(suite).empty());
    // Nothing is left for a later start.
    EXPECT_TRUE(updates::RecoverRestores(suite).empty());
  }
}

TEST_F(RestoreCutShortTest, ARestoreThatAnotherProcessRunsIsLeftToIt) {
  const std::string suite = Path("suite");
  const restore_kill::Restore r = restore_kill::MakeSuiteAndArchive(suite, Path("work"), 200);
  EXPECT_FALSE(updates::RestoreRunsIn(suite));
  // A child that places files and stops half-way, alive.
  restore_kill::StoppedRestore child(r, suite, {PlaceStep::Moving, 100});
  ASSERT_TRUE(child.stopped());
  EXPECT_TRUE(updates::RestoreRunsIn(suite));
  // A start meanwhile leaves its aside folder alone, and so does a second
  // restore.
  EXPECT_TRUE(updates::RecoverRestores(suite, std::chrono::milliseconds(0)).empty());
  EXPECT_EQ(AsideFolders(suite).size(), 1u);
  {
    const updates::RestoreMark mark(suite, std::chrono::milliseconds(0));
    EXPECT_FALSE(mark.held());
  }
  std::string message;
  std::vector<std::string> refused;
  EXPECT_FALSE(updates::ZipTool::Extract(ospath::SuiteForm(r.archive), ospath::SuiteForm(suite),
                                         {"*.ini", "*.dbs"}, message, refused));
  EXPECT_EQ(message, win1252::FromUtf8("Otra copia de Quorvin está restaurando ficheros en la carpeta del "
                                       "sistema. No se ha restaurado nada."));
  EXPECT_EQ(AsideFolders(suite).size(), 1u);
  EXPECT_TRUE(child.Kill());
  // Its mark went with it.
  EXPECT_FALSE(updates::RestoreRunsIn(suite));
  const auto found = updates::RecoverRestores(suite);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, Kind::Finished);
  EXPECT_TRUE(Contents(suite) == r.after);
  EXPECT_TRUE(AsideFolders(suite).empty());
}

TEST_F(RestoreCutShortTest, AMoveThatFailsHalfWayPutsEveryFileBack) {
  // Before the first move, half-way, at the last one, and after all.
  const struct {
    PlaceStep step;
    size_t index;
  } failures[] = {{PlaceStep::KeptAside, 0},
                  {PlaceStep::Moving, 0},
                  {PlaceStep::Moving, 100},
                  {PlaceStep::Moving, 222},
                  {PlaceStep::AllPlaced, 0}};
  int n = 0;
  for (const auto& f : failures) {
    SCOPED_TRACE(n);
    const std::string suite = Path("suite" + std::to_string(++n));
    const restore_kill::Restore r =
        restore_kill::MakeSuiteAndArchive(suite, Path("work" + std::to_string(n)), 200);
    ASSERT_EQ(r.files, 223u);
    updates::SetPlaceStepHook([&](PlaceStep s, size_t i) { return !(s == f.step && i == f.index); });
    std::string message;
    std::vector<std::string> refused;
    EXPECT_FALSE(updates::ZipTool::Extract(ospath::SuiteForm(r.archive), ospath::SuiteForm(suite),
                                           {"*.ini", "*.dbs"}, message, refused));
    updates::SetPlaceStepHook({});
    EXPECT_NE(message.find(" no pudo ponerse en la carpeta del sistema. No se ha restaurado nada."),
              std::string::npos)
        << message;
    EXPECT_TRUE(Contents(suite) == r.before);
    EXPECT_TRUE(AsideFolders(suite).empty());
  }
}

TEST_F(RestoreCutShortTest, FoldersNamedOutsideWindows1252OrWithABackslashKeepTheirOwnFiles) {
  // Each with the folder that a round trip through the suite's text would
  // take for it ("?" for what Windows-1252 lacks, "\\" as a separator).
  const std::pair<const char*, const char*> folders[] = {{"Иван\\Петр", "\?\?\?\?/\?\?\?\?"}, {"Łódź", "?ód\?"}};
  for (const auto& [folder, twin] : folders) {
    SCOPED_TRACE(folder);
    const std::string dir = Path(folder), sibling = Path(twin);
    fs::create_directories(dir);
    fs::create_directories(sibling);
    WriteBytes(dir + "/Año.ini", "viejo");
    WriteBytes(sibling + "/Año.ini", "ajeno");
    auto unpack = [&] {
      const std::string aside = dir + "/.restaurar-prueba";
      WriteBytes(aside + "/contenido/Año.ini", "nuevo");
      WriteBytes(aside + "/contenido/Nuevo.ini", "agregado");
      fs::create_directories(aside + "/anteriores");
      return aside;
    };
    const auto files = [&](const std::string& aside) {
      return std::vector<updates::RestoredFile>{{win1252::FromUtf8("Año.ini"), aside + "/contenido/Año.ini"},
                                                {"Nuevo.ini", aside + "/contenido/Nuevo.ini"}};
    };
    const auto before = Contents(dir);
    // A move that fails puts all back.
    updates::SetPlaceStepHook([](PlaceStep s, size_t i) { return !(s == PlaceStep::Moving && i == 1); });
    std::string aside = unpack();
    updates::PlaceResult r = updates::PlaceRestoredFiles(dir, aside, files(aside));
    EXPECT_EQ(r.outcome, updates::PlaceResult::Outcome::NotPlaced);
    EXPECT_EQ(r.notPlaced, "Nuevo.ini");
    EXPECT_TRUE(Contents(dir) == before);
    EXPECT_TRUE(AsideFolders(dir).empty());
    // Cut while its aside folder goes, it is found whole at the start.
    updates::SetPlaceStepHook([](PlaceStep s, size_t) { return s != PlaceStep::Cleaning; });
    aside = unpack();
    r = updates::PlaceRestoredFiles(dir, aside, files(aside));
    updates::SetPlaceStepHook({});
    EXPECT_EQ(r.outcome, updates::PlaceResult::Outcome::Placed);
    EXPECT_EQ(r.placed, 2u);
    ASSERT_EQ(AsideFolders(dir).size(), 1u);
    const auto found = updates::RecoverRestores(dir);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, Kind::Finished);
    EXPECT_EQ(ReadBytes(dir + "/Año.ini"), "nuevo");
    EXPECT_EQ(ReadBytes(dir + "/Nuevo.ini"), "agregado");
    EXPECT_EQ(ReadBytes(sibling + "/Año.ini"), "ajeno");
    EXPECT_FALSE(fs::exists(sibling + "/Nuevo.ini"));
    EXPECT_TRUE(AsideFolders(dir).empty());
  }
}

}  // namespace
