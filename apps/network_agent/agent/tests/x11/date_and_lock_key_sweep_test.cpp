// Quorvin's boxes and the keys that only change a modifier or a lock,
// pressed through the X server (xdotool, real key codes) on a Spanish
// keyboard, on screens of 1366x768 and 1024x768, without a window manager
// and under openbox: in every box of the agent's window, the delay board
// and the board's boxes, Num Lock, Caps Lock, Scroll Lock, Shift, Ctrl,
// Alt, AltGr, Super and Compose on their own keep the focus and change
// nothing.  On the board, a zone clicked, then its delay box, Num Lock
// pressed in the box and a delay typed on the keypad: Enter saves the
// delay typed.
#include "test_support/gui/date_and_lock_key_sweep.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/network_agent/agent/tests/x11/quorvin_on_x.h"
#include "apps/network_agent/delay_board/wn_demoras.h"
#include "core/files/os_path.h"
#include "test_support/file_bytes.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wait.h"
#include "ui_helpers/x11/x11_windows.h"

namespace {

using testing_support::HoldsTheKeyboard;
using testing_support::NumLockOn;
using testing_support::RunTool;
using testing_support::WaitFor;

void ClickAt(const QPoint& p) {
  ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(p.x()), std::to_string(p.y()), "click", "1"}), 0);
}

using AgentDateAndLockKeys = QuorvinOnX;

TEST_P(AgentDateAndLockKeys, EveryBoxOfEachWindowKeepsTheFocusOnALoneModifierOrLock) {
  wnPrincipal& w = NewWindow();
  ASSERT_NO_FATAL_FAILURE(Shown(&w));
  int swept = 0;
  EXPECT_EQ(testing_support::SweepDateAndLockKeys(&w, &swept), "");
  EXPECT_GE(swept, 1) << "no box of the agent's window swept";

  wnDemoras& board = NewBoard();
  ASSERT_NO_FATAL_FAILURE(Shown(&board));
  board.Lista->setCurrentRow(1);
  swept = 0;
  EXPECT_EQ(testing_support::LoneModifierKeysKeepTheFocus(&board, &swept), "");
  EXPECT_EQ(swept, 1) << "the board's delay box not swept";

  const struct {
    const char* what;
    std::function<void()> open;
  } boxes[] = {{"a new zone's name", [&] { board.cmdListAdd->click(); }},
               {"the question before a removal", [&] {
                  board.Lista->setCurrentRow(0);
                  board.cmdListRemove->click();
                }}};
  for (const auto& b : boxes)
    EXPECT_EQ(testing_support::SweepDateAndLockKeysOfNextModal(b.open), "") << b.what;
}

// As the operators do it, Num Lock off at first: a click on the zone, a click
// into its delay box, Num Lock, the delay on the keypad with the colon by
// Shift+. beside it, and Enter (the keypad's or the main one).
TEST_P(AgentDateAndLockKeys, NumLockInTheDelayBoxThenTheKeypadTypesTheDelayThatEnterSaves) {
  const struct {
    const char* enter;
    const char* saved;
  } cases[] = {{"KP_Enter", "Mecanica\t00:30\t\r\nGrua\t10:45\t\r\nNorte\t01:15\t\r\n"},
               {"Return", "Mecanica\t00:30\t\r\nGrua\t09:05\t\r\nNorte\t01:15\t\r\n"}};
  const std::vector<std::vector<std::string>> typed = {{"KP_1", "KP_0", "shift+period", "KP_4", "KP_5"},
                                                       {"KP_0", "KP_9", "shift+period", "KP_0", "KP_5"}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].enter);
    // A board of its own each time, loaded from what the last one saved.
    wnDemoras& board = NewBoard();
    ASSERT_NO_FATAL_FAILURE(Shown(&board));
    if (NumLockOn()) {
      ASSERT_EQ(RunTool({"xdotool", "key", "Num_Lock"}), 0);
    }
    ASSERT_FALSE(NumLockOn()) << "Num Lock stays on";
    QListWidget* list = board.Lista;
    ClickAt(list->viewport()->mapToGlobal(list->visualItemRect(list->item(1)).center()));
    ASSERT_TRUE(WaitFor([&] { return board.InputDemora->text() == (i == 0 ? "NA" : "10:45"); }))
        << board.InputDemora->text().toStdString();
    ClickAt(board.InputDemora->mapToGlobal(board.InputDemora->rect().center()));
    ASSERT_TRUE(WaitFor([&] { return board.InputDemora->hasFocus(); }));
    // The box chooses its text as it takes the focus: what is typed replaces it.
    ASSERT_TRUE(WaitFor([&] { return board.InputDemora->hasSelectedText(); }));

    ASSERT_EQ(RunTool({"xdotool", "key", "Num_Lock"}), 0);
    ASSERT_TRUE(NumLockOn());
    EXPECT_TRUE(board.InputDemora->hasFocus())
        << "Num Lock sent the focus to " << testing_support::NameOf(QApplication::focusWidget());
    std::vector<std::string> keys = {"xdotool", "key", "--delay", "40"};
    keys.insert(keys.end(), typed[i].begin(), typed[i].end());
    ASSERT_EQ(RunTool(keys), 0);
    const std::string delay =
        std::string(cases[i].saved).substr(std::string("Mecanica\t00:30\t\r\nGrua\t").size(), 5);
    EXPECT_TRUE(WaitFor([&] { return board.InputDemora->text().toStdString() == delay; }))
        << board.InputDemora->text().toStdString();
    ASSERT_EQ(RunTool({"xdotool", "key", cases[i].enter}), 0);
    EXPECT_TRUE(WaitFor([&] { return !board.isVisible(); }));
    EXPECT_EQ(Delays(), cases[i].saved);
  }
  if (NumLockOn()) RunTool({"xdotool", "key", "Num_Lock"});
}

// A sign composed with a dead key or with Compose goes into the delay box
// as typed, and the box keeps the focus while it is composed.
TEST_P(AgentDateAndLockKeys, ASignComposedInTheDelayBoxKeepsTheFocus) {
  ASSERT_TRUE(testing_support::UseSpanishKeyboardWithComposeAndLevelFive());
  wnDemoras& board = NewBoard();
  ASSERT_NO_FATAL_FAILURE(Shown(&board));
  board.Lista->setCurrentRow(1);
  const struct {
    std::vector<std::string> keys;
    const char* typed;
  } cases[] = {
      {{"dead_acute", "e"}, "é"}, {{"dead_grave", "a"}, "à"}, {{"Multi_key", "apostrophe", "e"}, "é"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys[0]);
    board.InputDemora->setFocus();
    ASSERT_TRUE(WaitFor([&] { return board.InputDemora->hasFocus() && HoldsTheKeyboard(&board); }));
    board.InputDemora->clear();
    std::vector<std::string> args = {"xdotool", "key", "--delay", "40"};
    args.insert(args.end(), c.keys.begin(), c.keys.end());
    ASSERT_EQ(RunTool(args), 0);
    EXPECT_TRUE(WaitFor([&] { return board.InputDemora->text() == QString::fromUtf8(c.typed); }, 3000))
        << board.InputDemora->text().toStdString();
    EXPECT_TRUE(board.InputDemora->hasFocus()) << testing_support::NameOf(QApplication::focusWidget());
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, AgentDateAndLockKeys, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
