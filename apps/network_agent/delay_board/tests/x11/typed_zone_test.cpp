// "Agregar Zona" typed through the X server on the Spanish keyboard, with
// AltGr for the letters Windows-1252 cannot hold, without a window manager
// and under openbox: such a name is refused in a real box that names the
// letter, Enter gives the keys back to the name's box with the name still
// in it, and OstrevoDemoras.txt never gets its "?" form.  Any other name is
// added as typed and saved by "A&ctualizar".
#include <gtest/gtest.h>
#include <unistd.h>

#include <QInputDialog>
#include <QMessageBox>
#include <memory>
#include <string>
#include <vector>

#include "apps/network_agent/delay_board/tests/delay_board_test_support.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/modal_steps.h"
#include "test_support/gui/screen_fit.h"

namespace {

using testing_support::ModalHoldingTheKeys;
using testing_support::PressXKeys;
using testing_support::XStep;

// The keys of a text typed as the keyboard types it.
std::vector<std::string> SpanishKeys(const QString& text) { return {"type:" + text.toStdString()}; }

class TypedZoneOnX : public DelayBoardTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DelayBoardTest::SetUp();
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    SKIP_WITHOUT_SPANISH_KEYBOARD();
  }
  void TearDown() override {
    board_.reset();
    desktop_.reset();
    DelayBoardTest::TearDown();
  }
  std::unique_ptr<testing_support::Desktop> desktop_;
};

TEST_P(TypedZoneOnX, AZoneNameIsAddedAsTypedOrRefusedInItsBox) {
  WriteDelays("Mecanica\t00:30\t\r\nGrua\t01:15\t\r\n");
  wnDemoras& board = Board();
  ASSERT_TRUE(testing_support::ShowSettled(&board, GetParam()));
  board.activateWindow();
  const auto boardHolds = [&] {
    return testing_support::HoldsTheKeyboard(&board) && board.Lista->hasFocus();
  };
  ASSERT_TRUE(testing_support::WaitFor(boardHolds));
  const std::string before = ReadDelays();
  const struct {
    QString typed;
    const char* named;  // nullptr: added
  } zones[] = {{QString::fromUtf8("\xC5\x81\xC3\xB3"
                                  "d\xC5\xBA"),
                "U+0141"},  // Łódź
               {QString::fromUtf8("Zona \xC5\xA7"), "U+0167"},
               {QString::fromUtf8("Zona \xC4\xA7\xC5\x8B"), "U+0127"},
               {QString::fromUtf8("\xC3\x93rbigo \xC3\xB1 \xE2\x82\xAC"), nullptr}};  // Órbigo ñ €
  for (const auto& z : zones) {
    SCOPED_TRACE(z.typed.toStdString());
    ASSERT_FALSE(SpanishKeys(z.typed).empty());
    QString told, keptAfter;
    const auto box = [] { return ModalHoldingTheKeys<QInputDialog>(); };
    std::vector<XStep> steps = {
        {"the board holds the keys", boardHolds, [] { PressXKeys({"alt+a"}); }},
        {"the name's box holds the keys", [&] { return box() != nullptr; },
         [&] { PressXKeys(SpanishKeys(z.typed)); }},
        {"the name typed", [&] { return box() && box()->textValue() == z.typed; },
         [] { PressXKeys({"Return"}); }},
    };
    if (z.named) {
      steps.push_back({"the refusal holds the keys",
                       [] { return ModalHoldingTheKeys<QMessageBox>() != nullptr; },
                       [&] {
                         told = ModalHoldingTheKeys<QMessageBox>()->text();
                         PressXKeys({"Return"});
                       }});
      steps.push_back({"the name's box holds the keys again", [&] { return box() != nullptr; },
                       [&] {
                         keptAfter = box()->textValue();
                         PressXKeys({"Escape"});
                       }});
    }
    steps.push_back({"the board holds the keys again", boardHolds, {}});
    testing_support::XSteps run(std::move(steps));
    ASSERT_TRUE(testing_support::WaitFor([&] { return run.done(); }, 30000)) << run.waitingFor();
    if (z.named) {
      EXPECT_NE(told.indexOf(QString::fromUtf8(z.named)), -1) << told.toStdString();
      EXPECT_EQ(keptAfter, z.typed);
      EXPECT_EQ(Rows().size(), 2u);
    } else {
      ASSERT_EQ(Rows().size(), 3u);
      EXPECT_EQ(Rows().back(), *ui::Typed(z.typed).text + "\t--:--\t");
    }
    EXPECT_EQ(ReadDelays(), before);
  }
  testing_support::XSteps save({{"the board holds the keys", boardHolds, [] { PressXKeys({"alt+c"}); }}});
  ASSERT_TRUE(testing_support::WaitFor([&] { return save.done() && !board.isVisible(); }, 20000));
  EXPECT_EQ(ReadDelays(), "Mecanica\t00:30\t\r\nGrua\t01:15\t\r\n" + W("Órbigo ñ €") + "\t--:--\t\r\n");
}

INSTANTIATE_TEST_SUITE_P(Desktop, TypedZoneOnX, ::testing::Values(false, true), testing_support::DesktopName);

}  // namespace
