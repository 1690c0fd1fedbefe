// Quorvin's boxes typed into through the X server (xdotool, real key codes)
// on the Spanish and on the US keyboard, on screens of 1366x768 and
// 1024x768, without a window manager and under openbox.  Every box of the
// agent's window, of the delay board (the zone's delay) and of the board's
// box asking a new zone's name holds the signs of Shift and AltGr, the dead
// keys' letters, "ñ" and "ç", the keypad's digits and signs with Num Lock on
// and off, with Shift, Caps Lock and Num Lock pressed alone between two
// characters, and nothing else of its window changes.  A delay typed into
// the board's box as the operators type it, whatever lone modifier or lock
// on the way and on the keypad, is what Enter then saves for its zone.  A
// zone's name typed into "Agregar Zona" with a letter that Windows-1252
// cannot hold is refused in a real box that names the letter, Enter gives
// the keys back to the name's box with the name still in it, and
// OstrevoDemoras.txt never gets its "?" form; any other name is added as
// typed and saved by "A&ctualizar".
#include "test_support/gui/typing_sweep.h"

#include <gtest/gtest.h>

#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

#include "apps/network_agent/agent/tests/x11/quorvin_on_x.h"
#include "apps/network_agent/delay_board/wn_demoras.h"
#include "core/base/win1252.h"
#include "test_support/gui/modal_steps.h"
#include "ui_helpers/base/ui_text.h"

namespace {

using testing_support::HoldsTheKeyboard;
using testing_support::Keyboard;
using testing_support::ModalHoldingTheKeys;
using testing_support::NameOf;
using testing_support::PressXKeys;
using testing_support::RunTool;
using testing_support::TypingKeepsWhatWasTyped;
using testing_support::WaitFor;
using testing_support::XStep;

using QuorvinTyping = QuorvinOnX;

TEST_P(QuorvinTyping, EveryBoxOfEachWindowHoldsWhatTheKeyboardTyped) {
  // The agent's window: its list of actions only chooses, so no box of it
  // may take what is typed, nor may a box added to it.
  wnPrincipal& agent = NewWindow();
  ASSERT_NO_FATAL_FAILURE(Shown(&agent));
  for (const Keyboard k : {Keyboard::Spanish, Keyboard::Us})
    EXPECT_EQ(TypingKeepsWhatWasTyped(&agent, k), "");
  agent.hide();

  wnDemoras& board = NewBoard();
  ASSERT_NO_FATAL_FAILURE(Shown(&board));
  const std::vector<std::string> rows = Rows();
  for (const Keyboard k : {Keyboard::Spanish, Keyboard::Us}) {
    ASSERT_TRUE(WaitFor([&] { return HoldsTheKeyboard(&board); }));
    board.Lista->setCurrentRow(1);
    int swept = 0;
    EXPECT_EQ(TypingKeepsWhatWasTyped(&board, k, {}, &swept), "");
    EXPECT_EQ(swept, 1) << "the board's delay box not typed into";
    EXPECT_EQ(testing_support::TypingKeepsWhatWasTypedInNextModal([&] { board.cmdListAdd->click(); }, k), "")
        << "the new zone's name";
  }
  // The name left empty adds no zone; the delay typed was not sent.
  EXPECT_EQ(Rows(), rows);
}

// A zone clicked, its delay box clicked, the delay typed and Enter (the
// keypad's or the main one): the delay saved for the zone.
TEST_P(QuorvinTyping, TheDelayTypedIsTheDelayEnterSaves) {
  const struct {
    const char* what;
    std::vector<std::string> keys;
    bool numLock;
    const char* delay;
  } rows[] = {
      {"as typed", {"type:10:45"}, false, "10:45"},
      {"Shift and Caps Lock alone on the way",
       {"type:1", "Shift_L", "type:0:4", "Caps_Lock", "type:5", "Caps_Lock"},
       false,
       "10:45"},
      {"Num Lock pressed twice inside", {"type:0", "Num_Lock", "Num_Lock", "type:9:05"}, false, "09:05"},
      {"Num Lock pressed, then the keypad",
       {"Num_Lock", "KP_End", "KP_Insert", "type::", "KP_Left", "KP_Begin"},
       false,
       "10:45"},
      {"the keypad with Num Lock on",
       {"KP_Insert", "KP_Prior", "type::", "KP_Insert", "KP_Begin"},
       true,
       "09:05"},
  };
  for (const Keyboard k : {Keyboard::Spanish, Keyboard::Us}) {
    ASSERT_TRUE(testing_support::UseKeyboard(k));
    for (const char* enter : {"Return", "KP_Enter"}) {
      for (const auto& r : rows) {
        SCOPED_TRACE(std::string(NameOf(k)) + " " + r.what + " " + enter);
        WriteDelays("Mecanica\t00:30\t\r\nGrua\tNA\t\r\nNorte\t01:15\t\r\n");
        wnDemoras& board = NewBoard();
        ASSERT_NO_FATAL_FAILURE(Shown(&board));
        QListWidget* list = board.Lista;
        ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", "0", "0"}), 0);
        const QPoint row = list->viewport()->mapToGlobal(list->visualItemRect(list->item(1)).center());
        ASSERT_EQ(
            RunTool({"xdotool", "mousemove", std::to_string(row.x()), std::to_string(row.y()), "click", "1"}),
            0);
        ASSERT_TRUE(WaitFor([&] { return board.InputDemora->text() == "NA"; }))
            << board.InputDemora->text().toStdString();
        // The box chooses its text as it takes the focus: what is typed
        // replaces it.
        EXPECT_EQ(testing_support::AfterTypingInBox(&board, board.InputDemora, r.keys, r.numLock, nullptr,
                                                    [&]() -> std::string {
                                                      const std::string text =
                                                          board.InputDemora->text().toStdString();
                                                      return text == r.delay ? ""
                                                                             : "the box holds " + text + "; ";
                                                    }),
                  "");
        testing_support::TypingMarks marks;
        ASSERT_TRUE(testing_support::TypeServed({enter}, marks));
        EXPECT_TRUE(WaitFor([&] { return !board.isVisible(); }));
        EXPECT_EQ(Delays(),
                  "Mecanica\t00:30\t\r\nGrua\t" + std::string(r.delay) + "\t\r\nNorte\t01:15\t\r\n");
      }
    }
  }
  EXPECT_TRUE(testing_support::SetNumLock(false));
}

// A new zone's name typed into "Agregar Zona" (Alt+A), then Enter: the
// zone added as typed, or the refusal naming the letter the delays file
// cannot hold, and the file as it was.  The rows type the AltGr letters and
// the dead keys of the Spanish keyboard, which the US one has not: they
// run on the Spanish keyboard only.
TEST_P(QuorvinTyping, AZoneNameIsAddedAsTypedOrRefusedInItsBox) {
  ASSERT_TRUE(testing_support::UseKeyboard(Keyboard::Spanish));
  wnDemoras& board = NewBoard();
  ASSERT_NO_FATAL_FAILURE(Shown(&board));
  const auto boardHolds = [&] { return HoldsTheKeyboard(&board) && board.Lista->hasFocus(); };
  ASSERT_TRUE(WaitFor(boardHolds));
  const std::string before = Delays();
  const std::vector<std::string> zones = Rows();
  const struct {
    QString typed;
    const char* named;  // nullptr: added
  } rows[] = {{QString::fromUtf8("\xC5\x81\xC3\xB3"
                                 "d\xC5\xBA"),
               "U+0141"},  // Łódź
              {QString::fromUtf8("Zona \xC5\xA7"), "U+0167"},
              {QString::fromUtf8("Zona \xC4\xA7\xC5\x8B"), "U+0127"},
              {QString::fromUtf8("\xC3\x93rbigo \xC3\xB1 \xE2\x82\xAC"), nullptr}};  // Órbigo ñ €
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed.toStdString());
    std::vector<QString> told;
    QString kept;
    const auto box = [] { return ModalHoldingTheKeys<QInputDialog>(); };
    std::vector<XStep> steps = {
        {"the board holds the keys", boardHolds, [] { PressXKeys({"alt+a"}); }},
        {"the name's box holds the keys", [&] { return box() != nullptr; },
         [&] { PressXKeys({"type:" + r.typed.toStdString()}); }},
        {"the name typed", [&] { return box() && box()->textValue() == r.typed; },
         [] { PressXKeys({"Return"}); }},
    };
    if (r.named) {
      steps.push_back(testing_support::RefusalAnswered(told));
      steps.push_back({"the name's box holds the keys again", [&] { return box() != nullptr; },
                       [&] {
                         kept = box()->textValue();
                         PressXKeys({"Escape"});
                       }});
    }
    steps.push_back({"the board holds the keys again", boardHolds, {}});
    testing_support::XSteps run(std::move(steps));
    ASSERT_TRUE(WaitFor([&] { return run.done(); }, 30000)) << run.waitingFor();
    if (r.named) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].indexOf(QString::fromUtf8(r.named)), -1) << told[0].toStdString();
      EXPECT_EQ(kept, r.typed);
      EXPECT_EQ(Rows(), zones);
    } else {
      ASSERT_EQ(Rows().size(), zones.size() + 1);
      EXPECT_EQ(Rows().back(), *ui::Typed(r.typed).text + "\t--:--\t");
    }
    EXPECT_EQ(Delays(), before);
  }
  testing_support::XSteps save({{"the board holds the keys", boardHolds, [] { PressXKeys({"alt+c"}); }}});
  ASSERT_TRUE(WaitFor([&] { return save.done() && !board.isVisible(); }, 20000));
  EXPECT_EQ(Delays(), before + W("Órbigo ñ €") + "\t--:--\t\r\n");
}

INSTANTIATE_TEST_SUITE_P(Desktop, QuorvinTyping, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
