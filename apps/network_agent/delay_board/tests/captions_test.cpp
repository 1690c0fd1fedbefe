// The delay board as its users see it: 4185 by 1620 twips, every caption
// whole in the programs' own font.
#include <gtest/gtest.h>

#include "apps/network_agent/delay_board/tests/delay_board_test_support.h"
#include "test_support/gui/caption_fit.h"
#include "ui_helpers/forms/form.h"

namespace {

TEST_F(DelayBoardTest, TheWindowHasItsSizeAndEveryCaptionFits) {
  wnDemoras& w = Board();
  w.show();
  EXPECT_EQ(w.size(), QSize(ui::PixelsX(4185), ui::PixelsY(1620)));
  const auto misfits = testing_support::CaptionsThatDoNotFit(&w);
  EXPECT_TRUE(misfits.empty()) << testing_support::Describe(misfits);
  EXPECT_GE(w.width(), ui::TitleBarWidth(&w));
}

}  // namespace
