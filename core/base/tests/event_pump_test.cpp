#include "core/base/event_pump.h"

#include <gtest/gtest.h>

#include "test_support/clocks.h"

namespace {

// A pump that counts, put back to none when the test ends.
class PacerTest : public ::testing::Test {
 protected:
  PacerTest() {
    pump::SetEventPump([this] { ++pumps_; });
  }
  ~PacerTest() override { pump::SetEventPump({}); }
  FakeClock clock_;
  int pumps_ = 0;
};

// The first step pumps, so a short loop still lets the window repaint once;
// after it, a pump only once the interval has passed, however many steps
// come in between.
TEST_F(PacerTest, PumpsOnTheFirstStepThenOnceAnIntervalHasPassed) {
  pump::Pacer pacer(25);
  pacer.Tick();
  EXPECT_EQ(pumps_, 1);
  for (int i = 0; i < 1000; ++i) pacer.Tick();
  EXPECT_EQ(pumps_, 1);  // no time has passed
  clock_.Advance(24);
  pacer.Tick();
  EXPECT_EQ(pumps_, 1);
  clock_.Advance(1);
  pacer.Tick();
  EXPECT_EQ(pumps_, 2);
  pacer.Tick();
  EXPECT_EQ(pumps_, 2);
  clock_.Advance(1000);  // a long step: one pump, not one for each interval it spanned
  pacer.Tick();
  pacer.Tick();
  EXPECT_EQ(pumps_, 3);
}

}  // namespace
