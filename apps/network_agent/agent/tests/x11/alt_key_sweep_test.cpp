// Quorvin's Alt keys pressed through the X server (xdotool), without a
// window manager and under openbox: each key that the agent's window, the
// delay board and the board's boxes (a new zone's name, the question
// before a removal) show reaches that window's own control, and nothing of
// another window; a letter that no control of a window takes types nothing
// into its boxes, while AltGr still types there.
#include "test_support/gui/alt_key_sweep.h"

#include <gtest/gtest.h>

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
#include "test_support/gui/desktop.h"
#include "test_support/gui/wait.h"

namespace {

using testing_support::HoldsTheKeyboard;
using testing_support::SweepAltKeys;
using testing_support::WaitFor;

using AgentAltKeys = QuorvinOnX;

TEST_P(AgentAltKeys, EachKeyOfEachWindowReachesItsOwnControl) {
  wnPrincipal& w = NewWindow();
  ASSERT_NO_FATAL_FAILURE(Shown(&w));
  std::vector<std::string> keys;
  EXPECT_EQ(SweepAltKeys(&w, &keys), "");
  EXPECT_FALSE(keys.empty()) << "no Alt key found in the agent's window";

  wnDemoras& board = NewBoard();
  ASSERT_NO_FATAL_FAILURE(Shown(&board));
  keys.clear();
  EXPECT_EQ(SweepAltKeys(&board, &keys), "");
  EXPECT_FALSE(keys.empty()) << "no Alt key found in the delay board";

  const struct {
    const char* what;
    std::function<void()> open;
  } boxes[] = {{"a new zone's name", [&] { board.cmdListAdd->click(); }},
               {"the question before a removal", [&] {
                  board.Lista->setCurrentRow(0);
                  board.cmdListRemove->click();
                }}};
  for (const auto& b : boxes) EXPECT_EQ(testing_support::SweepNextModal(b.open), "") << b.what;
}

INSTANTIATE_TEST_SUITE_P(Desktop, AgentAltKeys, ::testing::Values(false, true), testing_support::DesktopName);

}  // namespace
