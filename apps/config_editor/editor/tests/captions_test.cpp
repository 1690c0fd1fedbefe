// The editor's window as its users see it: its size, and every caption
// whole in the programs' own font and frames.
#include <gtest/gtest.h>

#include "apps/config_editor/editor/tests/tessardo_test_support.h"
#include "test_support/gui/caption_fit.h"
#include "ui_helpers/forms/form.h"

namespace {

using testing_support::CaptionsThatDoNotFit;
using testing_support::Describe;

TEST_F(EditorTest, TheWindowHasItsSizeAndEveryCaptionFits) {
  wnConfigurador& w = Loaded();
  w.show();
  EXPECT_EQ(w.size(), QSize(ui::PixelsX(8805), ui::PixelsY(9435)));
  const auto misfits = CaptionsThatDoNotFit(&w);
  EXPECT_TRUE(misfits.empty()) << Describe(misfits);
}

}  // namespace
