// "Nuevo Perfil" typed through the X server on the Spanish keyboard, with
// AltGr for the letters Windows-1252 cannot hold, without a window manager
// and under openbox: such a name is refused in a real box that names the
// letter, Enter gives the keys back to the name's box with the name still
// in it, and registro.cfg keeps its bytes; two such names never share one
// set of "Perfil ... - n" keys.  Any other name is kept as typed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <string>
#include <vector>

#include "apps/report_generators/mirlento/profile_dialog.h"
#include "apps/report_generators/mirlento/tests/x11/mirlento_on_x.h"
#include "core/base/win1252.h"
#include "test_support/file_bytes.h"
#include "test_support/gui/modal_steps.h"
#include "test_support/gui/screen_fit.h"

namespace {

using testing_support::ClickXOn;
using testing_support::HoldsTheKeyboard;
using testing_support::ModalHoldingTheKeys;
using testing_support::PressXKeys;
using testing_support::XStep;

// The keys of a text typed as the keyboard types it.
std::vector<std::string> SpanishKeys(const QString& text) { return {"type:" + text.toStdString()}; }

class TypedProfileOnX : public MirlentoOnXTest {
 protected:
  void SetUp() override {
    MirlentoOnXTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    SKIP_WITHOUT_SPANISH_KEYBOARD();
  }
};

TEST_P(TypedProfileOnX, ANewProfilesNameIsKeptAsTypedOrRefusedInItsBox) {
  window_->Start("");
  ASSERT_TRUE(testing_support::ShowSettled(window_.get(), Managed()));
  window_->activateWindow();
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
      ASSERT_FALSE(SpanishKeys(n.typed).empty());
      steps.push_back(
          {"the field dialog holds the keys", dialogHolds, [&] { ClickXOn(dialog->cmdAgregar); }});
      steps.push_back({"the name's box holds the keys", [&] { return box() != nullptr; },
                       [&] { PressXKeys(SpanishKeys(n.typed)); }});
      steps.push_back({"the name typed", [&] { return box() && box()->textValue() == n.typed; },
                       [] { PressXKeys({"Return"}); }});
      if (!n.named) continue;
      steps.push_back({"the refusal holds the keys",
                       [] { return ModalHoldingTheKeys<QMessageBox>() != nullptr; },
                       [&] {
                         told.push_back(ModalHoldingTheKeys<QMessageBox>()->text());
                         PressXKeys({"Return"});
                       }});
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

INSTANTIATE_TEST_SUITE_P(Desktop, TypedProfileOnX, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
