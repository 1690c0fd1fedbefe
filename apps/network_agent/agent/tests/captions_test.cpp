// The agent's window as its users see it: its size through the screen's
// dots per inch, and every caption whole in the programs' own font and
// frames.
#include <gtest/gtest.h>

#include "apps/network_agent/agent/tests/agent_test_support.h"
#include "test_support/gui/caption_fit.h"
#include "ui_helpers/forms/form.h"

namespace {

TEST_F(AgentWindowTest, TheWindowHasItsSizeAndEveryCaptionFits) {
  wnPrincipal& w = NewWindow();
  w.show();
  // 459 by 143 pixels at 96 dpi.
  EXPECT_EQ(w.size(), QSize(ui::PixelsX(459 * 15), ui::PixelsY(143 * 15)));
  const auto misfits = testing_support::CaptionsThatDoNotFit(&w);
  EXPECT_TRUE(misfits.empty()) << testing_support::Describe(misfits);
}

}  // namespace
