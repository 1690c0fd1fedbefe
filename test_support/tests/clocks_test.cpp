/*
 * Checks the clocks that stand in for the time behind pump::Now and pump::Sleep. Making a clock
 * object is enough to put it in place, so the tests call the pump functions and compare what they
 * give with the object's own counts. Its scope decides how long it stays.
 */
#include "test_support/clocks.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/event_pump.h"

// A sleep moves the time by the larger of what was asked and the least step: from 1000000 with
// least 1, asking 0 gives 1000001 and asking 30 gives 1000030. With kAsAsked there is no floor, so
// even -5 is taken as it is.
TEST(FakeClock, MovesOnlyWhenSleptAndCountsTheSleeps) {
  struct Case {
    pump::Millis start, least, sleep, after;
  } cases[] = {
      {0, FakeClock::kAsAsked, 250, 250},
      {1000000, FakeClock::kAsAsked, 0, 1000000},
      {0, FakeClock::kAsAsked, -5, -5},
      {0, 0, -5, 0},
      {0, 0, 40, 40},
      {1000000, 1, 0, 1000001},
      {1000000, 1, 30, 1000030},
  };
  for (const auto& c : cases) {
    FakeClock clock(c.start, c.least);
    EXPECT_EQ(pump::Now(), c.start);
    pump::Sleep(c.sleep);
    EXPECT_EQ(pump::Now(), c.after) << c.start << " " << c.least << " " << c.sleep;
    EXPECT_EQ(clock.Sleeps(), 1);
  }
}

TEST(FakeClock, SetAdvanceAndTheSleepHook) {
  FakeClock clock;
  std::vector<pump::Millis> asked;
  clock.OnSleep([&](pump::Millis ms) { asked.push_back(ms); });
  clock.Set(100);
  clock.Advance(50);
  EXPECT_EQ(pump::Now(), 150);
  pump::Sleep(7);
  pump::Sleep(3);
  EXPECT_EQ(clock.Now(), 160);
  EXPECT_EQ(asked, (std::vector<pump::Millis>{7, 3}));
  EXPECT_EQ(clock.Sleeps(), 2);
  clock.ResetSleeps();
  EXPECT_EQ(clock.Sleeps(), 0);
}

TEST(FakeClock, GivesTheRealClockBackWhenItGoes) {
  { FakeClock clock(5); }
  // Read after the inner scope has closed, so that real time is measured; the check leaves one
  // millisecond of slack.
  const pump::Millis before = pump::Now();
  pump::Sleep(20);
  EXPECT_GE(pump::Now() - before, 19);
}

TEST(FastClock, ScaledRunsTimeFasterThanReal) {
  FastClock clock(50);
  const pump::Millis before = pump::Now();
  pump::Sleep(1000);  // 20 ms of real time
  EXPECT_GE(pump::Now() - before, 1000);
}

TEST(FastClock, SkippingSleepsMovesByTheWholeSleep) {
  FastClock clock{FastClock::SkipSleeps{}};
  const pump::Millis before = pump::Now();
  EXPECT_GE(before, 1000000);
  pump::Sleep(10000);
  EXPECT_GE(pump::Now() - before, 10000);
}
