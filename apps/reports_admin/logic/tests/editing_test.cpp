// Service editing, comments and the word search over the found services.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "apps/reports_admin/logic/comment_entry.h"
#include "apps/reports_admin/logic/display_line.h"
#include "apps/reports_admin/logic/service_editing.h"
#include "apps/reports_admin/logic/tests/admin_test_support.h"
#include "apps/reports_admin/logic/word_search.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "suite_data/service_file.h"
#include "suite_data/suite_config.h"
#include "test_support/child_run.h"
#include "test_support/suite/config_snapshot.h"
#include "test_support/temp_dir.h"

using namespace pellamar;
namespace fs = std::filesystem;

namespace {

// Pins the cut at the first marker and the length limit: "Ana<<B<<C" is cut after "Ana", so the
// second "<<" stays inside the passer. "Ana<<" counts as split although its passer is empty.
TEST(SplitCaller, CallerAndPasser) {
  struct Case {
    const char* text;
    bool split;
    const char *caller, *passer;
  } cases[] = {
      {"Ana<<Centralita", true, "Ana", "Centralita"},
      {"Ana<<B<<C", true, "Ana", "B<<C"},
      {"<<", false, "<<", ""},  // two characters: not split
      {"Ana<<", true, "Ana", ""},
      {"<<X", true, "", "X"},
      {"Ana", false, "Ana", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    CallerParts p = SplitCaller(c.text);
    EXPECT_EQ(p.split, c.split) << c.text;
    EXPECT_EQ(p.caller, c.caller) << c.text;
    EXPECT_EQ(p.passer, c.passer) << c.text;
  }
  EXPECT_EQ(JoinCaller("Ana", "Centralita"), "Ana<<Centralita");
  EXPECT_EQ(JoinCaller("Ana", ""), "Ana");
}

TEST(WithoutShownMark, DropsOnlyTheAddedMark) {
  // The items include a bare "*" and a value that begins with one, so a mark that belongs to an
  // item can be told from one added for display.
  const std::vector<std::string> items = {"M-01", "*", "*Especial"};
  EXPECT_EQ(WithoutShownMark("*M-99", items), "M-99");
  EXPECT_EQ(WithoutShownMark("**raro", items), "*raro");  // a stored "*raro" shown marked
  EXPECT_EQ(WithoutShownMark("*", items), "*");
  EXPECT_EQ(WithoutShownMark("*Especial", items), "*Especial");
  EXPECT_EQ(WithoutShownMark("M-01", items), "M-01");
  EXPECT_EQ(WithoutShownMark("", items), "");
}

// Gives each test a temporary history with one service file, S1.tti, in the day folder of 31
// January 2024, and points the suite's settings at it. Tests take the file through Found(), as the
// program does, and check the stored bytes through File().
class EditingTest : public TempDirTest {
 protected:
  // As a member it is constructed before SetUp changes the suite's program folder and history
  // folder.
  ConfigSnapshot config_;
  void SetUp() override {
    TempDirTest::SetUp();
    // The suite's form of the path is joined with backslashes below, while dir_ serves the direct
    // file access with forward slashes.
    root_ = ospath::SuiteForm(dir_.string());
    ModOstrevo::SetProgramFolder(root_);
    ModOstrevo::HistoryFolder = root_ + "\\Historico\\";
    day_ = root_ + "\\Historico\\2024-01\\31\\";
    fs::create_directories(dir_ / "Historico/2024-01/31");
    // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
    // fixture.
    ASSERT_TRUE(osfile::WriteAtomic((dir_ / "Historico/2024-01/31/S1.tti").string(),
                                    Fixture("service_unpriced.tti")));
  }
  // Reads the raw bytes without the suite's record reader, so the tests see the stored form
  // itself.
  std::string File() {
    std::string s;
    osfile::ReadAll((dir_ / "Historico/2024-01/31/S1.tti").string(), s);
    return s;
  }
  // The file as the search lists it.
  ModOstrevo::FoundServiceFile Found() {
    return FoundBySearch(ModOstrevo::HistoryFolder, {2024, 1, 31}, "S1.tti");
  }
  // Builds the panel's texts from the file as it stands now, with the caller split from the passer
  // and the driver taken from the notes. The list is filled by position and must keep
  // EditedService's order.
  EditedService AsShown() {
    std::string d = day_;
    ServiceRecord r = ModOstrevo::ReadServiceFile("S1.tti", false, d);
    CallerParts p = SplitCaller(r.Denunciante);
    return {r.Empresa,
            r.Telefono,
            p.caller,
            p.passer,
            r.Ubicacion,
            r.Localidad,
            r.Desperfecto,
            r.Destino,
            r.CodAutorizacion,
            r.Historico,
            r.Movil,
            r.Vehiculo,
            r.Patente,
            r.Color,
            r.Titular,
            r.TipoServicioInicial,
            r.TipoServicioFinal,
            r.ServiceNotes.Chofer};
  }
  std::string root_, day_;
};

TEST_F(EditingTest, SavingUnchangedKeepsPasserAndFile) {
  const std::string before = File();
  SavedService s = SaveServiceEdit(Found(), AsShown());
  ASSERT_TRUE(s.saved);
  EXPECT_EQ(s.record.Denunciante, "Ana Gil<<Centralita");
  EXPECT_NE(File().find("Denunciante=Ana Gil<<Centralita\r\n"), std::string::npos);
  // A second save of what the first gave back changes nothing more.
  const std::string once = File();
  // Uses the file the first save returned, not a new search: it must match the bytes just written,
  // or this save would be refused as changed.
  ASSERT_TRUE(SaveServiceEdit(s.file, AsShown()).saved);
  EXPECT_EQ(File(), once);
  // Shows that the section was in the fixture to begin with, so the next check proves that saving
  // kept it.
  EXPECT_NE(before.find("[Facturacion]"), std::string::npos);
  EXPECT_NE(once.find("[Facturacion]\r\nLote=2024-01"), std::string::npos);
}

TEST_F(EditingTest, EditedFieldsDriverAndRebuiltLines) {
  EditedService e = AsShown();
  e.Patente = "9999-AAA";
  e.Destino = "Taller Luna|Nave 9";
  e.Chofer = "CH-09";
  SavedService s = SaveServiceEdit(Found(), e);
  ASSERT_TRUE(s.saved);
  const std::string f = File();
  EXPECT_NE(f.find("Patente=9999-AAA\r\n"), std::string::npos);
  // The driver is stored as a line of the notes, where "/&&/" stands for each line break; the
  // expense and the free text beside it must survive the edit.
  EXPECT_NE(f.find("Chofer: CH-09/&&/"), std::string::npos);
  EXPECT_NE(f.find("Gasto.Peaje: 2/&&/"), std::string::npos);  // the rest of the notes as read
  EXPECT_NE(f.find("Espera en la puerta/&&/"), std::string::npos);
  // The "|" typed in the destination appears as "&&" in the display line.
  EXPECT_NE(s.displayLine.find("Taller Luna&&Na"), std::string::npos);
  const DisplayFile where = DisplayLineFile(s.displayLine);
  EXPECT_EQ(where.file, "S1.tti");
  EXPECT_EQ(where.folder, day_);
  // 39 tabs part the line into 40 fields, and the edited texts must not alter that number.
  EXPECT_EQ(std::count(s.serviceLine.begin(), s.serviceLine.end(), '\t'), 39);
  EXPECT_NE(s.serviceLine.find("9999-AAA"), std::string::npos);
}

TEST_F(EditingTest, UnwritableFileIsReported) {
  // The file must be found while it still exists; the directory then put under its name makes the
  // read fail as Unreadable, not Gone.
  const ModOstrevo::FoundServiceFile found = Found();
  fs::remove(dir_ / "Historico/2024-01/31/S1.tti");
  fs::create_directories(dir_ / "Historico/2024-01/31/S1.tti");
  // The empty texts would blank the record if they were written, but the failed read stops the
  // save first.
  SavedService s = SaveServiceEdit(found, EditedService{});
  EXPECT_FALSE(s.saved);
  EXPECT_EQ(s.status, ModOstrevo::FoundFileStatus::Unreadable);
  EXPECT_FALSE(SaveComment(&found, "x\r\n").saved);
  EXPECT_FALSE(SaveComment(nullptr, "x\r\n").saved);  // a service of a day file only
  EXPECT_TRUE(fs::is_directory(dir_ / "Historico/2024-01/31/S1.tti"));
}

// A service file that the user of Pellamar may not write (the user's own
// file of mode 0444 in a folder the user may write) is neither edited nor
// given a comment: each save says it was not saved, which is what its
// message tells, and the file stays as it was.  Root runs the saves as
// another user, in a child process.
TEST_F(EditingTest, AFileTheUserMayNotWriteIsReportedAndKept) {
  // Root is not held back by mode bits, so under root the read-only file would prove nothing
  // unless another user runs the saves.
  const bool root = ::geteuid() == 0;
  const std::string file = (dir_ / "Historico/2024-01/31/S1.tti").string();
  const std::string before = File();
  if (root) {
    // The other user needs search permission on each folder above the day folder to reach the
    // file; the empty entry is the temporary folder itself.
    for (const char* d : {"", "Historico", "Historico/2024-01"})
      fs::permissions(dir_ / d, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Everyone may write in the day folder, so only the file's own mode speaks against the save.
    fs::permissions(dir_ / "Historico/2024-01/31", fs::perms::all);
    ASSERT_EQ(::chown(file.c_str(), testing_support::kOtherUser, testing_support::kOtherGroup), 0);
  }
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const ModOstrevo::FoundServiceFile found = Found();
  testing_support::ChildRun how;
  how.asOtherUser = root;
  // The child reports both outcomes in one text, so a mismatch shows which save went through; a
  // child that gives no result reads as "never ended".
  EXPECT_EQ(testing_support::RunInChild(
                [&] {
                  EditedService e = AsShown();
                  e.Patente = "9999-AAA";
                  return std::string(SaveServiceEdit(found, e).saved ? "edit saved" : "edit not saved") +
                         (SaveComment(&found, "nota\r\n").saved ? ", comment saved" : ", comment not saved");
                },
                how)
                .value_or("never ended"),
            "edit not saved, comment not saved");
  EXPECT_EQ(File(), before);
}

TEST(CommentEntry, OnlyTheChosenKindsBoxCounts) {
  const DateTime now = DateTime::FromParts(2024, 1, 31, 14, 30);
  // The notes hold free text, a delay, an expense and the driver, so each case shows where its
  // entry goes: a comment after the free text, a charge before the expenses, and a second Peaje in
  // place of the first.
  const std::string notes = "Primera\r\nDemora: 5\r\nGasto.Peaje: 2\r\nChofer: CH-01\r\n";
  struct Case {
    CommentInput in;
    std::string expected;
  } cases[] = {
      {{"Texto", "Llamar", "", ""}, "Primera\r\n14:30> Llamar.Jose\r\nDemora: 5\r\nGasto.Peaje: 2\r\n"},
      // a value left in the hidden box adds nothing to a text comment
      {{"Texto", "", "Peaje", "9"}, "Primera\r\nDemora: 5\r\nGasto.Peaje: 2\r\n"},
      // nor does a text left in the hidden text box to a typed entry
      {{"Gasto", "olvidado", "Peaje", ""}, "Primera\r\nDemora: 5\r\nGasto.Peaje: 2\r\n"},
      {{"Gasto", "", "Peaje", "7"}, "Primera\r\nDemora: 5\r\nGasto.Peaje: 7\r\n"},
      {{"Cobro", "", "Km", "12"}, "Primera\r\nDemora: 5\r\nCobro.Km: 12\r\nGasto.Peaje: 2\r\n"},
  };
  for (const Case& c : cases) {
    const std::string out = NotesWithComment(notes, c.in, now, "Jose");
    // Only the start of the notes is compared, as far as the expected text reaches; the driver's
    // line is checked apart, wherever it stands.
    EXPECT_EQ(out.substr(0, c.expected.size()), c.expected) << c.in.kind << c.in.text << c.in.value;
    EXPECT_NE(out.find("Chofer: CH-01\r\n"), std::string::npos);
  }
}

TEST(CommentEntry, LinesAndConcepts) {
  EXPECT_EQ(CommentLines("a\r\n\r\nb\r\nc"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(CommentLines("").empty());
  EXPECT_EQ(TextCommentLine(DateTime::FromParts(2024, 1, 1, 9, 5), "x", "Ana"), "09:05> x.Ana\r\n");
  // Constructed before the expense concepts are replaced for this test.
  ConfigSnapshot config;
  ModOstrevo::ExpenseConcepts = {"Peaje", "Combustible"};
  EXPECT_EQ(ConceptsOf("Gasto"), ModOstrevo::ExpenseConcepts);
  EXPECT_TRUE(ConceptsOf("Texto").empty());
}

TEST_F(EditingTest, CommentRoundTripThroughTheFile) {
  std::string d = day_;
  ServiceRecord r = ModOstrevo::ReadServiceFile("S1.tti", false, d);
  const std::string notes = NotesWithComment(r.Observaciones, {"Texto", "Revisado", "", ""},
                                             DateTime::FromParts(2024, 2, 1, 8, 0), "Ana");
  // Searched after the plain read above, because reading a service file may store its number in
  // it; the search then sees the bytes that read left.
  const ModOstrevo::FoundServiceFile found = Found();
  SavedService s = SaveComment(&found, notes);
  ASSERT_TRUE(s.saved);
  EXPECT_NE(File().find("Espera en la puerta/&&/08:00> Revisado.Ana/&&/Demora: 5/&&/"), std::string::npos);
  // The comment's save must leave the driver in the notes alone.
  EXPECT_EQ(s.record.ServiceNotes.Chofer, "CH-01");
  EXPECT_NE(s.serviceLine.find("08:00> Revisado.Ana"), std::string::npos);
}

TEST(SearchWords, CutsAtBlanks) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SearchWords("abc def"), (V{"abc", "def"}));
  EXPECT_EQ(SearchWords(" abc def"), (V{"abc def"}));  // a leading blank: one phrase
  // The first blank ends "a"; the second then leads the remaining text, which makes "b c" one
  // phrase, as in the case before.
  EXPECT_EQ(SearchWords("a  b c"), (V{"a", "b c"}));
  EXPECT_EQ(SearchWords(" "), (V{""}));
  EXPECT_EQ(SearchWords(""), V{});
  EXPECT_EQ(SearchWords("abc "), (V{"abc"}));
}

TEST(WordSearch, AllOrAnyWordForwardAndBackward) {
  const std::vector<std::string> lines = {"AUT1\tCalvaro\tABC123\t", "AUT2\tTorvesa\tXYZ999\t",
                                          "AUT3\tCalvaro\tXYZ111\t", W("AUT4\tÑandú\t\t")};
  EXPECT_TRUE(LineMatches(lines[2], SearchWords("calvaro xyz"), true));
  EXPECT_FALSE(LineMatches(lines[0], SearchWords("calvaro xyz"), true));
  EXPECT_TRUE(LineMatches(lines[0], SearchWords("nada calvaro"), false));
  // With no words nothing matches, even when one word would be enough.
  EXPECT_FALSE(LineMatches(lines[0], {}, false));
  EXPECT_TRUE(LineMatches(lines[3], {W("ñandú")}, true));  // case of the upper half too

  WordSearch s;  // a fresh window starts before the first service
  EXPECT_EQ(s.Next(lines, "calvaro", true, true), 0);
  EXPECT_EQ(s.Next(lines, "calvaro", true, true), 2);
  EXPECT_EQ(s.Next(lines, "calvaro", true, true), std::nullopt);  // the last hit stays
  EXPECT_EQ(s.LastHit(), 2);
  // Going back from service 2 passes over service 1, which is Torvesa's, and stops at 0.
  EXPECT_EQ(s.Next(lines, "calvaro", false, true), 0);  // back from the last hit
  EXPECT_EQ(s.Next(lines, "calvaro", false, true), std::nullopt);
  s.Restart();
  EXPECT_EQ(s.Next(lines, "calvaro", false, true), std::nullopt);
  // After the restart the forward search begins at service 0, which lacks "xyz", and stops at 1.
  EXPECT_EQ(s.Next(lines, "xyz", true, false), 1);
  // The last hit is still 1 here, yet an empty list must give no hit.
  EXPECT_EQ(s.Next({}, "xyz", true, false), std::nullopt);
}

}  // namespace
