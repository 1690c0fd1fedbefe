// Mirlento's boxes typed into through the X server (xdotool, real key
// codes) on the Spanish and on the US keyboard, on screens of 1366x768 and
// 1024x768, without a window manager and under openbox.  Every box of the
// main window, of the field dialog, of the box asking a new profile's name
// and of the folder dialog holds the signs of Shift and AltGr, the dead
// keys' letters, "ñ" and "ç", the keypad's digits and signs with Num Lock
// on and off, with Shift, Caps Lock and Num Lock pressed alone between two
// characters, and nothing else of its window changes.  A new profile's name
// with a letter that Windows-1252 cannot hold is refused in a real box that
// names the letter, Enter gives the keys back to the name's box with the
// name still in it, and registro.cfg keeps its bytes; two such names never
// share one set of "Perfil ... - n" keys.  Any other name is kept as typed.
#include "test_support/gui/typing_sweep.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QInputDialog>
#include <QPushButton>
#include <string>
#include <vector>

#include "apps/report_generators/mirlento/profile_dialog.h"
#include "apps/report_generators/mirlento/tests/x11/mirlento_on_x.h"
#include "apps/report_generators/mirlento/wn_principal.h"
#include "core/base/win1252.h"
#include "test_support/file_bytes.h"
#include "test_support/gui/modal_steps.h"

namespace {

using testing_support::ClickXOn;
using testing_support::HoldsTheKeyboard;
using testing_support::Keyboard;
using testing_support::ModalHoldingTheKeys;
using testing_support::PressXKeys;
using testing_support::TypingKeepsWhatWasTyped;
using testing_support::TypingKeepsWhatWasTypedInNextModal;
using testing_support::XStep;

using MirlentoTyping = MirlentoSweepOnX;

TEST_P(MirlentoTyping, EveryBoxOfEachWindowHoldsWhatTheKeyboardTyped) {
  ASSERT_NO_FATAL_FAILURE(Started());
  window_->ReportName = "Mensual.xls";
  window_->cmdFichero->setEnabled(true);
  for (const Keyboard k : {Keyboard::Spanish, Keyboard::Us}) {
    SCOPED_TRACE(NameOf(k));
    EXPECT_EQ(TypingKeepsWhatWasTyped(window_.get(), k), "");
    // The field dialog, and the name box of a new profile over it.
    std::string nameBox = "not opened";
    EXPECT_EQ(TypingKeepsWhatWasTypedInNextModal([&] { window_->cmdSeleccionCampos->click(); }, k,
                                                 [&](QWidget*) {
                                                   nameBox = TypingKeepsWhatWasTypedInNextModal(
                                                       [&] { window_->ProfileDialog()->cmdAgregar->click(); },
                                                       k);
                                                 }),
              "");
    EXPECT_EQ(nameBox, "");
    EXPECT_EQ(TypingKeepsWhatWasTypedInNextModal([&] { window_->cmdFichero->click(); }, k), "")
        << "the folder dialog";
  }
  // The names left empty add no profile.
  EXPECT_EQ(window_->ProfileDialog()->findChild<QComboBox*>("ComboPerfil")->count(), 0);
}

// "Nuevo Perfil" by "A&gregar" of the field dialog (Alt+C opens it), each
// session of names typed one after the other into the box it asks them in,
// then Enter: the name kept, or the refusal naming the letter and
// registro.cfg as it was.  The rows type the AltGr letters and the dead
// keys of the Spanish keyboard, which the US one has not: they run on the
// Spanish keyboard only.
TEST_P(MirlentoTyping, ANewProfilesNameIsKeptAsTypedOrRefusedInItsBox) {
  ASSERT_NO_FATAL_FAILURE(Started());
  ASSERT_TRUE(testing_support::UseKeyboard(Keyboard::Spanish));
  Dialog* dialog = window_->ProfileDialog();
  const auto mainHolds = [&] { return HoldsTheKeyboard(window_.get()) && !dialog->isVisible(); };
  ASSERT_TRUE(testing_support::WaitFor(mainHolds));
  const struct {
    QString typed;
    const char* named;  // nullptr: kept
  } sessions[][2] = {
      {{QString::fromUtf8("Zona \xC5\x82"), "U+0142"}, {QString::fromUtf8("Zona \xC5\xA7"), "U+0167"}},
      {{QString::fromUtf8("Zona \xC4\xA7\xC5\x8B"), "U+0127"},
       {QString::fromUtf8("Zona \xC3\xB1 \xE2\x82\xAC \xC3\xB3"), nullptr}},  // Zona ñ € ó
  };
  for (const auto& session : sessions) {
    const std::string before = ReadBytes(Path("Cias/registro.cfg"));
    std::vector<QString> told, kept;
    const auto dialogHolds = [&] { return ModalHoldingTheKeys<Dialog>() != nullptr; };
    const auto box = [] { return ModalHoldingTheKeys<QInputDialog>(); };
    std::vector<XStep> steps = {{"the main window holds the keys", mainHolds, [] { PressXKeys({"alt+c"}); }}};
    for (const auto& n : session) {
      steps.push_back(
          {"the field dialog holds the keys", dialogHolds, [&] { ClickXOn(dialog->cmdAgregar); }});
      steps.push_back({"the name's box holds the keys", [&] { return box() != nullptr; },
                       [&] { PressXKeys({"type:" + n.typed.toStdString()}); }});
      steps.push_back({"the name typed", [&] { return box() && box()->textValue() == n.typed; },
                       [] { PressXKeys({"Return"}); }});
      if (!n.named) continue;
      steps.push_back(testing_support::RefusalAnswered(told));
      steps.push_back({"the name's box holds the keys again", [&] { return box() != nullptr; },
                       [&] {
                         kept.push_back(box()->textValue());
                         PressXKeys({"Escape"});
                       }});
    }
    steps.push_back(
        {"the field dialog holds the keys at the end", dialogHolds, [&] { ClickXOn(dialog->CancelButton); }});
    steps.push_back({"the main window holds the keys again", mainHolds, {}});
    testing_support::XSteps run(std::move(steps));
    ASSERT_TRUE(testing_support::WaitFor([&] { return run.done(); }, 120000)) << run.waitingFor();
    size_t refused = 0;
    for (const auto& n : session) {
      if (!n.named) continue;
      SCOPED_TRACE(n.typed.toStdString());
      ASSERT_LT(refused, told.size());
      EXPECT_NE(told[refused].indexOf(QString::fromUtf8(n.named)), -1) << told[refused].toStdString();
      EXPECT_EQ(kept[refused++], n.typed);
    }
    EXPECT_EQ(told.size(), refused);
    if (&session == &sessions[0]) {
      EXPECT_EQ(ReadBytes(Path("Cias/registro.cfg")), before);
    }
  }
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil 1", "Mirlento"), W("Zona ñ € ó"));
  EXPECT_EQ(Adds::Shared().Var_VariableGet("Perfil 2", "Mirlento"), "");
  EXPECT_EQ(ReadBytes(Path("Cias/registro.cfg")).find("Zona ?"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Desktop, MirlentoTyping, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
