// The editor's window on the control room's screens, without a window
// manager and under openbox: inside the work area, every control within
// reach, none covering another, every caption whole.
#include <gtest/gtest.h>

#include "apps/config_editor/editor/tests/tessardo_test_support.h"
#include "test_support/gui/desktop.h"

namespace {

class EditorScreenTest : public EditorTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    START_DESKTOP(desktop_);
  }
  void TearDown() override {
    window_.reset();
    desktop_.reset();
    EditorTest::TearDown();
  }
  std::unique_ptr<testing_support::Desktop> desktop_;
};

TEST_P(EditorScreenTest, TheWindowFitsTheScreen) {
  window_ = std::make_unique<wnConfigurador>();
  wnConfigurador& w = *window_;
  ASSERT_TRUE(w.Start(""));
  EXPECT_EQ(testing_support::MisfitsOnScreen(&w, GetParam()), "");
  // The placeholders' list shows several whole, uncut rows to drag from.
  const QListWidget* campos = w.Mensajes_Campos;
  EXPECT_GE(campos->viewport()->height() / campos->sizeHintForRow(0), 5);
  EXPECT_EQ(testing_support::Describe(testing_support::ItemsThatDoNotFit(campos, &w)), "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, EditorScreenTest, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
