// A restore of the program folder cut short or still running when the
// agent starts: the start makes it whole and says so, and a second copy
// does not end a copy that is restoring.
#include <QCheckBox>
#include <QTimer>
#include <filesystem>

#include "apps/network_agent/agent/other_copy.h"
#include "apps/network_agent/agent/tests/agent_test_support.h"
#include "apps/network_agent/updates/tests/restore_kill.h"
#include "core/base/win1252.h"
#include "core/files/shown_path.h"
#include "test_support/gui/message_box_keys.h"
#include "ui_helpers/base/message_box.h"

namespace {

namespace fs = std::filesystem;
using restore_kill::AsideFolders;
using ui::MsgResult;
using updates::PlaceStep;

class CutRestoreTest : public AgentWindowTest {
 protected:
  // The program folder's files that the restore touches (and the one it
  // leaves), as they are now.
  std::map<std::string, std::string> Restored(const restore_kill::Restore& r) const {
    return Of(r, restore_kill::Contents(dir_.string()));
  }
  // Those files of a whole listing ("" where missing).
  static std::map<std::string, std::string> Of(const restore_kill::Restore& r,
                                               const std::map<std::string, std::string>& m) {
    std::map<std::string, std::string> out;
    for (const auto& [name, v] : r.after) {
      if (name == "Quorvin.ini") continue;  // the start writes it
      const auto it = m.find(name);
      out[name] = it == m.end() ? "" : it->second;
    }
    return out;
  }
  std::string Native() const { return dir_.string(); }
  // Quorvin.ini with this PC's role and a chat alias.
  std::string RoleIni(const std::string& role) const {
    return "[PCs]\r\n" + Machine() + "=" + role + "\r\n[Chat]\r\n" + Machine() + "=alias\r\n";
  }
};

TEST_F(CutRestoreTest, TheStartFinishesOrUndoesARestoreCutShortAndSaysWhichBeforeReadingItsSettings) {
  struct Case {
    std::string why;
    restore_kill::Point pause;
    bool loseAnUnpackedFile;
    bool whole;  // all new after the start (else all old)
    std::string says;
    ui::MsgIcon icon;
    // A bit of a name in its journal flipped ("f00000.ini" to
    // "g00000.ini"): nothing is acted on, everything is kept as the cut
    // left it, and the box says where ("{aparte}").
    bool damaged = false;
    // Its journal's read fails as on a failing disk: the same, and a later
    // start tries again.
    bool unreadable = false;
    // A file still to place, edited by the user before the start.
    std::string edited = "";
  } cases[] = {
      {"cut half-way",
       {PlaceStep::Moving, 120},
       false,
       true,
       "La última recuperación de la configuración se interrumpió mientras Quorvin ponía los ficheros en su "
       "lugar. Se ha completado ahora: los 224 ficheros restaurados están en la carpeta del sistema.",
       ui::MsgIcon::Information},
      {"cut half-way, a file still to place lost",
       {PlaceStep::Moving, 120},
       true,
       false,
       "La última recuperación de la configuración se interrumpió mientras Quorvin ponía los ficheros en su "
       "lugar, y no podía completarse. Se ha deshecho: los ficheros de configuración están como antes de la "
       "recuperación. No se ha restaurado nada.",
       ui::MsgIcon::Warning},
      {"cut while unpacking",
       {PlaceStep::WritingJournal},
       false,
       false,
       "La última recuperación de la configuración se interrumpió mientras se descomprimía el archivo, antes "
       "de poner ningún fichero en su lugar. No se ha restaurado nada.",
       ui::MsgIcon::Warning},
      {"cut half-way, its journal damaged",
       {PlaceStep::Moving, 120},
       false,
       false,
       "La última recuperación de la configuración se interrumpió y no pudo completarse ni deshacerse: su "
       "registro está dañado. Los ficheros anteriores se conservan en {aparte}. Mientras esa carpeta exista "
       "no "
       "se restaura otra configuración: cuando ya no necesite esos ficheros, bórrela.",
       ui::MsgIcon::Warning,
       true},
      {"cut half-way, its journal unreadable",
       {PlaceStep::Moving, 120},
       false,
       false,
       "La última recuperación de la configuración se interrumpió y no pudo completarse ni deshacerse: su "
       "registro no pudo leerse (error de entrada/salida del disco), así que no se ha tocado ningún fichero, "
       "y "
       "lo que guardó se conserva en {aparte}. Quorvin lo intentará de nuevo al iniciarse; mientras tanto no "
       "se restaura otra configuración.",
       ui::MsgIcon::Warning,
       false,
       true},
      {"cut half-way, a file still to place edited before the start",
       {PlaceStep::Moving, 120},
       false,
       false,
       "La última recuperación de la configuración se interrumpió mientras Quorvin ponía los ficheros en su "
       "lugar, y no podía completarse. Se ha deshecho: los ficheros de configuración están como antes de la "
       "recuperación, salvo f00190.ini, que la recuperación no llegó a cambiar y se modificó después: se ha "
       "dejado como está. No se ha restaurado nada.",
       ui::MsgIcon::Warning,
       false,
       false,
       "f00190.ini"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    window_.reset();
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    // The restored Quorvin.ini makes this PC a server, the one before a
    // client: the start reads the settings that the restore left.  Its
    // fingerprints stay this installation's, never the server's.
    const std::string ours =
        "[Programas verificados]\r\nOstrevoExchange.exe=" + std::string(64, 'a') + "\r\n";
    const std::string theirs = "[Programas verificados]\r\nVordane.exe=" + std::string(64, 'b') + "\r\n";
    const restore_kill::Restore r = restore_kill::MakeSuiteAndArchive(
        Native(), Path("trabajo" + std::to_string(++n)), 200,
        {{"Quorvin.ini", {RoleIni("cliente") + ours, RoleIni("servidor") + theirs}}});
    ASSERT_TRUE(restore_kill::RestoreKilledAt(r, Native(), c.pause));
    ASSERT_EQ(AsideFolders(Native()).size(), 1u);
    if (c.loseAnUnpackedFile) {
      ASSERT_TRUE(restore_kill::LoseTheLastFileToPlace(AsideFolders(Native())[0]));
    }
    const std::string aside = AsideFolders(Native())[0];
    if (c.damaged) {
      std::string journal = ReadBytes(aside + "/diario");
      journal[journal.find("f00000.ini")] ^= 1;
      WriteBytes(aside + "/diario", journal);
    }
    if (!c.edited.empty()) {
      // Still waiting: the unpacked copy was never moved over it.
      ASSERT_EQ(ReadBytes(Native() + "/" + c.edited), r.before.at(c.edited).substr(5));
      WriteBytes(Native() + "/" + c.edited, "editado a mano");
    }
    const auto left = Restored(r);
    std::string says = c.says;
    if (const size_t at = says.find("{aparte}"); at != std::string::npos)
      says.replace(at, 8, win1252::ToUtf8(ospath::ShownNativePath(aside)));
    ui::MessageScript script({MsgResult::Ok});
    if (c.unreadable)
      updates::SetPlaceStepHook([](PlaceStep s, size_t) { return s != PlaceStep::ReadingJournal; });
    EXPECT_TRUE(NewWindow().Form_Load());
    updates::SetPlaceStepHook({});
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, W(says.c_str()));
    EXPECT_EQ(script.shown()[0].icon, c.icon);
    EXPECT_NE(Ini().find(ours), std::string::npos) << Ini();
    EXPECT_EQ(Ini().find("Vordane.exe"), std::string::npos) << Ini();
    if (c.damaged || c.unreadable) {
      EXPECT_TRUE(Restored(r) == left);
      EXPECT_EQ(AsideFolders(Native()), std::vector<std::string>{aside});
      continue;
    }
    std::map<std::string, std::string> expected = Of(r, c.whole ? r.after : r.before);
    if (!c.edited.empty()) expected[c.edited] = "file:editado a mano";
    EXPECT_TRUE(Restored(r) == expected);
    EXPECT_EQ(window_->CheckModoPC->isChecked(), c.whole);
    EXPECT_TRUE(AsideFolders(Native()).empty());
  }
}

TEST_F(CutRestoreTest, ASecondCopyDoesNotEndACopyThatIsRestoring) {
  const restore_kill::Restore r = restore_kill::MakeSuiteAndArchive(Native(), Path("trabajo"), 200);
  WriteRole("cliente");
  otherCopy_ = true;
  // The other copy: a real process restoring into the program folder,
  // stopped half-way.
  {
    restore_kill::StoppedRestore other(r, Native(), {PlaceStep::Moving, 100});
    ASSERT_TRUE(other.stopped());
    EXPECT_TRUE(RestoreRunningIn(Native()));
    EXPECT_FALSE(WaitForRestoreToEnd(Native(), std::chrono::milliseconds(200)));

    // Past the wait it is left to end its restore, and this copy ends.
    wnPrincipal& w = NewWindow();
    w.services().RestoreEnded = [&] { return WaitForRestoreToEnd(Native(), std::chrono::milliseconds(200)); };
    ui::MessageScript script({MsgResult::Yes, MsgResult::Ok});
    EXPECT_FALSE(w.Form_Load());
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(
        script.shown()[1].text,
        W("La otra copia de Quorvin está restaurando ficheros en la carpeta del sistema y no se cerrará "
          "hasta que termine, para no dejarlos a medias.\r\nSolo esta copia se cerrará; vuelva a abrir "
          "Quorvin cuando termine."));
    EXPECT_TRUE(killed_.empty());
    EXPECT_EQ(quits_, 1);
    EXPECT_EQ(AsideFolders(Native()).size(), 1u);

    // Within the wait (the agent's own), its restore ends whole and only
    // then is it ended; nothing is left for the start to mend.
    killed_.clear();
    ui::MessageScript again({MsgResult::Yes});
    QTimer::singleShot(0, [&] { other.LetGo(); });
    EXPECT_TRUE(NewWindow().Form_Load());
    EXPECT_TRUE(other.Restored());
    EXPECT_EQ(killed_, std::vector<std::string>{"Quorvin"});
    EXPECT_EQ(again.shown().size(), 1u);
    EXPECT_EQ(again.unanswered(), 0);
    EXPECT_TRUE(Restored(r) == Of(r, r.after));
    EXPECT_TRUE(AsideFolders(Native()).empty());
  }
}

}  // namespace
