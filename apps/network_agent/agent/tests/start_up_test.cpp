// The agent's start-up on a scratch program folder: controls, Quorvin.ini,
// the role and alias questions, the role switch, the update decision, the
// delay board and the shut-down.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "apps/network_agent/agent/tests/agent_test_support.h"
#include "core/datetime/adds_datetime.h"
#include "test_support/clocks.h"
#include "test_support/gui/message_box_keys.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/input_box.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

namespace {

using ui::MsgResult;

// A DateTime serial counts days, so subtracting a whole number moves the date and keeps the time
// of day.
std::string StampDaysAgo(int days) {
  return AddsDateTime::Var_DateToString(DateTime(DateTime::Now().serial - days));
}

// Form_Load is not called here, so these are the values the window is built with: the placeholder
// "Label1" and a timer that has its interval but does not run yet. Controls are looked up by
// object name, which makes the names part of what must not change.
TEST_F(AgentWindowTest, ControlsByNameAndTheWindowsShape) {
  wnPrincipal& w = NewWindow();
  for (const char* name : {"Accion_Combo", "cmdAccion", "LabelAvance", "LabelStatus", "CheckModoPC",
                           "ListaDestinos", "Recomendacion", "Pics_0", "Pics_5", "FrameEstado"})
    EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;
  EXPECT_NE(w.findChild<QTimer*>("TimerScan"), nullptr);
  EXPECT_NE(w.findChild<QMenu*>("mnuPopUp"), nullptr);
  EXPECT_EQ(w.cmdAccion->text(), "&Realizar");
  EXPECT_EQ(w.CheckModoPC->text(), "Servidor");
  EXPECT_EQ(w.LabelStatus->text(), "Label1");
  EXPECT_EQ(w.TimerScan->interval(), 1000);
  EXPECT_FALSE(w.TimerScan->isActive());
  EXPECT_EQ(w.size(), QSize(459, 143));
  EXPECT_TRUE(w.Recomendacion->isReadOnly());
  // The pictures lie outside the visible area.
  for (QLabel* p : w.Pics) EXPECT_GE(p->x(), w.width());
}

// Answering No to the role question makes this PC a client. The alias is then asked until it is
// acceptable: the 16 letters exceed the limit of 15, the mark is refused, and "mi pc" is taken
// with its blank turned into an underscore, "mi_pc".
TEST_F(AgentWindowTest, FirstStartAsksTheRoleThenTheAliasAndNotAgain) {
  {
    ui::MessageScript script({MsgResult::No});
    ui::InputScript inputs({"abcdefghijklmnop", W("·"), "mi pc"});
    ASSERT_TRUE(NewWindow().Form_Load());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_NE(script.shown()[0].text.find(W("Aún no ha definido")), std::string::npos);
    EXPECT_EQ(script.shown()[0].defaultButton, MsgResult::Yes);
    // 16 characters and the missing-value mark are asked again.
    ASSERT_EQ(inputs.shown().size(), 3u);
    EXPECT_EQ(inputs.shown()[0].title, "alias para Chat");
    EXPECT_EQ(inputs.shown()[0].def, Machine());
    EXPECT_NE(inputs.shown()[0].prompt.find("(no debe contener espacios ni tener mas de 15 caracteres)"),
              std::string::npos);
  }
  const std::string ini = Ini();
  // Role and alias are stored under the machine's own name. The 20 minutes in [Ostrevo] were not
  // asked for: start-up writes that default itself.
  EXPECT_NE(ini.find("[PCs]\r\n" + Machine() + "=cliente\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("[Chat]\r\n" + Machine() + "=mi_pc\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("[Ostrevo]\r\nConsulta demora general cada (minutos)=20\r\n"), std::string::npos) << ini;
  EXPECT_FALSE(window_->CheckModoPC->isChecked());
  // Loading sets the check mark but leaves the caption as built, so a client PC shows an unchecked
  // "Servidor" here. The caption changes to "Cliente" when the box is clicked, as the role switch
  // test shows.
  EXPECT_EQ(window_->CheckModoPC->text(), "Servidor");
  EXPECT_TRUE(window_->TimerScan->isActive());

  // These scripts hold no answers, and their lists of shown boxes must stay empty: the second
  // start finds both role and alias in the ini.
  ui::MessageScript again;
  ui::InputScript noInputs;
  ASSERT_TRUE(NewWindow().Form_Load());
  EXPECT_TRUE(again.shown().empty());
  EXPECT_TRUE(noInputs.shown().empty());
}

// A cancelled box (std::nullopt) still writes the key, with an empty value. The presence of the
// key is what stops the question, so an empty alias counts as answered.
TEST_F(AgentWindowTest, CancelledAliasIsStoredEmptyAndNotAskedAgain) {
  {
    ui::MessageScript script({MsgResult::No});
    ui::InputScript inputs({std::nullopt});
    NewWindow().Form_Load();
  }
  EXPECT_NE(Ini().find("[Chat]\r\n" + Machine() + "=\r\n"), std::string::npos) << Ini();
  ui::MessageScript again;
  ui::InputScript noInputs;
  NewWindow().Form_Load();
  EXPECT_TRUE(noInputs.shown().empty());
  EXPECT_TRUE(again.shown().empty());
}

// Only the lower-case "servidor" makes a server. "Servidor" is not the same value and loads as a
// client, so code that writes the role must keep the lower case.
TEST_F(AgentWindowTest, RoleFromQuorvinIniComparedWithItsCase) {
  WriteRole("servidor");
  NewWindow().Form_Load();
  EXPECT_TRUE(window_->CheckModoPC->isChecked());
  EXPECT_EQ(window_->CheckModoPC->text(), "Servidor");

  WriteRole("Servidor");
  NewWindow().Form_Load();
  EXPECT_FALSE(window_->CheckModoPC->isChecked());
}

// A click toggles the box before the question is answered, so No has to set the check mark back.
// Yes stores "cliente". The last click goes the other way, back to server, with no scripted answer
// in place.
TEST_F(AgentWindowTest, RoleSwitchAsksBeforeLeavingTheServerRole) {
  WriteRole("servidor");
  wnPrincipal& w = NewWindow();
  w.Form_Load();
  const std::string before = Ini();
  {
    ui::MessageScript script({MsgResult::No});
    w.CheckModoPC->click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].defaultButton, MsgResult::No);
    // rfind with position 0 looks at the start of the text alone, so a result of 0 means that the
    // text begins with this sentence.
    EXPECT_EQ(script.shown()[0].text.rfind("Esta seguro de desactivar el modo servidor?\r\n", 0), 0u);
  }
  EXPECT_TRUE(w.CheckModoPC->isChecked());
  EXPECT_EQ(w.CheckModoPC->text(), "Servidor");
  // The whole file is compared: a refused switch must not write anything.
  EXPECT_EQ(Ini(), before);
  {
    ui::MessageScript script({MsgResult::Yes});
    w.CheckModoPC->click();
  }
  EXPECT_FALSE(w.CheckModoPC->isChecked());
  EXPECT_EQ(w.CheckModoPC->text(), "Cliente");
  EXPECT_NE(Ini().find(Machine() + "=cliente\r\n"), std::string::npos);
  w.CheckModoPC->click();
  EXPECT_EQ(w.CheckModoPC->text(), "Servidor");
  EXPECT_NE(Ini().find(Machine() + "=servidor\r\n"), std::string::npos);
}

TEST_F(AgentWindowTest, ActionListCaptionFoldersAndServerAddress) {
  WriteRole("cliente");
  wnPrincipal& w = NewWindow();
  w.CommandLine = "127.0.0.5:9740";
  w.Form_Load();
  // Separators are ordinary rows of 43 underscores and take up an index. "Crear accesos directos"
  // is therefore row 8, although it is the sixth action.
  const std::string sep(43, '_');
  const std::vector<std::string> rows = {"Actualizar sistema por Internet",
                                         sep,
                                         W("Guardar configuración por Internet"),
                                         W("Guardar histórico de casos por Internet"),
                                         sep,
                                         W("Recuperar configuración por Internet"),
                                         W("Recuperar histórico de casos por Internet"),
                                         sep,
                                         "Crear accesos directos",
                                         sep};
  ASSERT_EQ(w.Accion_Combo->count(), static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(ui::S(w.Accion_Combo->itemText(int(i))), rows[i]);
  EXPECT_FALSE(w.Accion_Combo->isEditable());
  EXPECT_EQ(w.RemoteServerReg, "127.0.0.5:9740");
  EXPECT_EQ(w.windowTitle(), "Quorvin v1.0:27");
  EXPECT_EQ(w.property("Tag").toString(), "Quorvin v1.0:27");
  for (const char* f : {"resources", "cias", "instalables", "eventos", "soporte"})
    EXPECT_TRUE(std::filesystem::is_directory(Path(f))) << f;

  wnPrincipal& d = NewWindow();
  d.CommandLine = "";
  d.Form_Load();
  EXPECT_EQ(d.RemoteServerReg, "127.0.0.1:9740");

  // The default's host is a setting; the port stays.
  WriteRole("cliente", "[Actualizacion]\r\nServidor de actualizaciones=127.0.0.8\r\n");
  wnPrincipal& s = NewWindow();
  s.CommandLine = "";
  s.Form_Load();
  EXPECT_EQ(s.RemoteServerReg, "127.0.0.8:9740");
}

// A refused command line is reported once, and the address falls back to what it would be without
// a command line. The message names both the refused text and the address used instead.
TEST_F(AgentWindowTest, CommandLineThatIsNoServerAddressIsRefusedAndTheSettingKept) {
  WriteRole("cliente", "[Actualizacion]\r\nServidor de actualizaciones=127.0.0.8\r\n");
  // In order: a port above 65535, a path after the port, a user name before the host, and a blank
  // inside the name.
  for (const std::string bad : {"127.0.0.5:97400", "127.0.0.5:9740/otra?x=", "usuario@127.0.0.5", "a b"}) {
    SCOPED_TRACE(bad);
    wnPrincipal& w = NewWindow();
    w.CommandLine = bad;
    ui::MessageScript boxes({MsgResult::Ok});
    w.Form_Load();
    EXPECT_EQ(w.RemoteServerReg, "127.0.0.8:9740");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Warning);
    EXPECT_EQ(
        boxes.shown()[0].text,
        W("La dirección del servidor de actualizaciones dada al iniciar Quorvin no es válida: \"") + bad +
            "\".\r\n" +
            W("Debe ser un nombre de equipo o una dirección IP, con un puerto opcional de 1 a 65535 (por "
              "ejemplo 10.0.0.5:9740). Se usará 127.0.0.8:9740."));
  }
  // A host alone is an address too, taken as it is.
  wnPrincipal& w = NewWindow();
  w.CommandLine = "127.0.0.9";
  ui::MessageScript none;
  w.Form_Load();
  EXPECT_EQ(w.RemoteServerReg, "127.0.0.9");
  EXPECT_TRUE(none.shown().empty());
}

// The check for another copy comes before anything is written. After No, Form_Load returns false,
// the program quits once, and neither Quorvin.ini nor the folders exist. After Yes the other copy
// is ended and start-up goes on.
TEST_F(AgentWindowTest, AnotherCopyRunning) {
  otherCopy_ = true;
  {
    ui::MessageScript script({MsgResult::No});
    EXPECT_FALSE(NewWindow().Form_Load());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].defaultButton, MsgResult::No);
  }
  EXPECT_EQ(quits_, 1);
  EXPECT_TRUE(killed_.empty());
  EXPECT_FALSE(std::filesystem::exists(Path("Quorvin.ini")));
  EXPECT_FALSE(std::filesystem::exists(Path("resources")));

  // The role is stored first so that the single scripted Yes goes to the question about the other
  // copy and not to the one about the role.
  WriteRole("cliente");
  ui::MessageScript yes({MsgResult::Yes});
  EXPECT_TRUE(NewWindow().Form_Load());
  EXPECT_EQ(killed_, std::vector<std::string>{"Quorvin"});
  EXPECT_TRUE(window_->TimerScan->isActive());
}

// The limit is exclusive: a stamp 10 days old does not run the update, one of 11 days does. An
// empty or unreadable date counts as overdue.
TEST_F(AgentWindowTest, AutomaticUpdateWhenTheLastOneIsMoreThanTenDaysOld) {
  struct Case {
    std::string last;
    bool runs;
  } cases[] = {{StampDaysAgo(10), false}, {StampDaysAgo(11), true}, {"", true}, {"no es fecha", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    WriteRole("cliente", "[Actualizacion]\r\nUltima vez=" + c.last + "\r\n");
    wnPrincipal& w = NewWindow();
    int runs = 0;
    bool automatic = false;
    std::string row;
    // Stands in for the real action and notes the state at the moment of the call. Start-up must
    // already have selected the update row and set the automatic flag, because the action has no
    // arguments to tell it either.
    w.actions().cmdAccion_Click = [&] {
      ++runs;
      automatic = w.actualizacion_automatica();
      row = ui::S(w.Accion_Combo->currentText());
      // The scan timer may not run yet while the update is under way.
      EXPECT_FALSE(w.TimerScan->isActive());
    };
    w.Form_Load();
    EXPECT_EQ(runs, c.runs ? 1 : 0);
    if (c.runs) {
      EXPECT_TRUE(automatic);
      EXPECT_EQ(row, "Actualizar sistema por Internet");
      // The window is shown, minimised, when the automatic update has run.
      EXPECT_TRUE(w.isVisible());
      EXPECT_TRUE(w.isMinimized());
    }
  }
}

// The calls are recorded in order: the board is loaded, gets its interval, and then its timer
// starts. Development mode leaves out the timer and the automatic update but still loads the
// board. A client PC never touches the board, yet its overdue update runs.
TEST_F(AgentWindowTest, DelayBoardOnAServerPcAndNotInDevelopmentMode) {
  struct Case {
    std::string role;
    std::string minutes;
    bool development;
    std::vector<std::string> calls;
  } cases[] = {
      {"servidor", "", false, {"load", "every 20", "start"}},
      {"servidor", "35", false, {"load", "every 35", "start"}},
      {"servidor", "", true, {"load", "every 20"}},
      {"cliente", "", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role + c.minutes);
    // The previous case may have left the file behind. An empty file is enough to switch
    // development mode on, so it has to be removed and not just emptied.
    std::filesystem::remove(Path("indevelopment.txt"));
    if (c.development) WriteBytes(Path("indevelopment.txt"), "");
    // Without minutes in the ini the board gets the default, "every 20"; a stored 35 is passed on
    // as "every 35".
    WriteRole(c.role, c.minutes.empty()
                          ? ""
                          : "[Ostrevo]\r\nConsulta demora general cada (minutos)=" + c.minutes + "\r\n");
    wnPrincipal& w = NewWindow();
    std::vector<std::string> calls;
    int updates = 0;
    w.actions().cmdAccion_Click = [&] { ++updates; };
    w.delayBoard().Load = [&] { calls.push_back("load"); };
    w.delayBoard().QueryEvery = [&](const std::string& m) { calls.push_back("every " + m); };
    w.delayBoard().StartTimer = [&] { calls.push_back("start"); };
    w.Form_Load();
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(updates, c.development ? 0 : 1);  // "Ultima vez" is missing
  }
}

TEST_F(AgentWindowTest, ShutDownEndsTheExchangeProgramAndEveryCopy) {
  FastClock fast;
  WriteRole("cliente");
  wnPrincipal& w = NewWindow();
  w.Form_Load();
  // A second top-level window, to show that shutting down hides the program's other windows as
  // well as the main one.
  QWidget other;
  other.setObjectName("otra");
  other.show();
  // Index 10 is the tray menu's entry "Cerrar el programa".
  w.mnuEmergente_Click(10);
  // The order is part of the check: the exchange program is ended first and the agent's own name
  // last.
  EXPECT_EQ(killed_, (std::vector<std::string>{"OstrevoExchange.exe", "Quorvin.exe"}));
  EXPECT_EQ(quits_, 1);
  EXPECT_FALSE(w.TimerScan->isActive());
  EXPECT_FALSE(other.isVisible());
  EXPECT_TRUE(w.Ended());
}

// Both hooks close the program from inside a step that Form_Load is waiting for and then return
// normally. Form_Load has to notice through Ended() that it must stop, return false, and not quit
// a second time.
TEST_F(AgentWindowTest, ClosedFromTheTrayWhileStartUpWaitsNoFurtherStepRuns) {
  FastClock fast;
  // A client PC is asked its alias; a server PC runs its automatic update
  // ("Ultima vez" is missing).  Either wait lets the tray menu end it.
  for (const std::string role : {"cliente", "servidor"}) {
    SCOPED_TRACE(role);
    killed_.clear();
    quits_ = 0;
    // The ini holds a role but no alias and no date of the last update, so each role reaches the
    // step in which it is closed.
    WriteIni("[PCs]\r\n" + Machine() + "=" + role + "\r\n");
    wnPrincipal& w = NewWindow();
    int fetched = 0, updates = 0, boardLoads = 0;
    w.actions().UpdateIfIsPossible = [&](const std::string&, const std::string&, const std::string&,
                                         const std::string&, bool) {
      ++fetched;
      return false;
    };
    w.actions().cmdAccion_Click = [&] {
      ++updates;
      w.mnuEmergente_Click(10);
    };
    w.services().InputBox = [&](const std::string&, const std::string&, const std::string&) {
      // The box still returns an answer after the close, as a real one would; that empty alias
      // must not carry start-up any further.
      w.mnuEmergente_Click(10);
      return std::optional<std::string>("");
    };
    w.delayBoard().Load = [&] { ++boardLoads; };

    EXPECT_FALSE(w.Form_Load());
    EXPECT_TRUE(w.Ended());
    EXPECT_EQ(quits_, 1);
    EXPECT_EQ(killed_, (std::vector<std::string>{"OstrevoExchange.exe", "Quorvin.exe"}));
    // Shows where each role stops. The client ends at the alias question, before sources.cfg is
    // asked for; the server has fetched once and ends in its update, before the delay board loads.
    EXPECT_EQ(fetched, role == "servidor" ? 1 : 0);
    EXPECT_EQ(updates, role == "servidor" ? 1 : 0);
    EXPECT_EQ(boardLoads, 0);
    EXPECT_FALSE(w.TimerScan->isActive());
    // The default minutes belong to a later step, so their section must not have been written.
    EXPECT_EQ(Ini().find("[Ostrevo]"), std::string::npos) << Ini();
  }
}

}  // namespace

namespace {

// The start-up questions on real boxes: Enter gives the answer that each
// makes its default.
TEST_F(AgentWindowTest, EnterOnEachStartUpQuestionGivesItsDefaultAnswer) {
  using testing_support::KeyOnBoxesOf;
  // Another copy runs: Enter leaves it alone and this one ends.
  otherCopy_ = true;
  // The key goes to the real box while Form_Load runs, and each box comes back with its text and
  // the button that was pressed.
  auto boxes = KeyOnBoxesOf([&] { EXPECT_FALSE(NewWindow().Form_Load()); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Ya hay una copia de Quorvin", 0), 0u);
  EXPECT_EQ(boxes[0].pressed, MsgResult::No);
  EXPECT_TRUE(killed_.empty());
  // Cleared so that the next start gets past the first question and reaches the one about the
  // role.
  otherCopy_ = false;

  // No role yet: Enter makes this PC a server.
  {
    // The alias prompt stays scripted, as cancelled, so the boxes collected here are message boxes
    // only.
    ui::InputScript inputs({std::nullopt});
    boxes = KeyOnBoxesOf([&] { EXPECT_TRUE(NewWindow().Form_Load()); });
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(W("Aún no ha definido")), std::string::npos);
  EXPECT_EQ(boxes[0].pressed, MsgResult::Yes);
  EXPECT_NE(Ini().find(Machine() + "=servidor\r\n"), std::string::npos) << Ini();

  // Leaving the server role: Enter keeps it.
  boxes = KeyOnBoxesOf([&] { window_->CheckModoPC->click(); });
  // This uses the window left by the previous start, which Enter has just made a server; without
  // that the click would have no server role to leave.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Esta seguro de desactivar el modo servidor?", 0), 0u);
  EXPECT_EQ(boxes[0].pressed, MsgResult::No);
  EXPECT_TRUE(window_->CheckModoPC->isChecked());
}

}  // namespace
