#include <gtest/gtest.h>

#include <chrono>

#include "core/adds_core.h"
#include "core/base/event_pump.h"
#include "datetime_locale_support.h"
#include "test_support/clocks.h"

namespace {

// A clock that only moves when the code under test sleeps.
class FakeClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pump::SetEventPump([this] {
      ++events_;
      if (onEvent_) onEvent_();
    });
  }
  void TearDown() override { pump::SetEventPump(nullptr); }
  FakeClock clock_{0, 0};
  int events_ = 0;
  std::function<void()> onEvent_;
};

}  // namespace

TEST_F(FakeClockTest, PauseLastsItsSpanAndKeepsServingEvents) {
  struct Case {
    double seconds;
    pump::Millis start, end;
  } cases[] = {
      {1.5, 1000, 2500},
      {0.2, 0, 200},
      // Started at 23:59:59.0 of a seconds-since-midnight clock: ends 1.5 s
      // later, past midnight, without waiting for a wrap.
      {1.5, 86399000, 86400500},
      {3, 86399990, 86402990},
  };
  for (const auto& c : cases) {
    clock_.Set(c.start);
    events_ = 0;
    AddsCore::DateTime_PausaTimer(c.seconds);
    EXPECT_EQ(clock_.Now(), c.end) << c.seconds;
    // At least one yield for every poll, and polls at least every 10 ms.
    EXPECT_GE(events_, (c.end - c.start) / 10) << c.seconds;
  }
}

TEST_F(FakeClockTest, ZeroOrNegativePauseYieldsOnce) {
  for (double s : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
    events_ = 0;
    clock_.ResetSleeps();
    AddsCore::DateTime_PausaTimer(s);
    EXPECT_EQ(events_, 1) << s;
    EXPECT_EQ(clock_.Sleeps(), 0) << s;
  }
}

TEST_F(FakeClockTest, WindowEventsRunInsideThePause) {
  int clicks = 0;
  onEvent_ = [&] {
    if (clock_.Now() >= 500 && clicks == 0) ++clicks;  // a click arrives half-way
  };
  AddsCore::DateTime_PausaTimer(1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(FakeClockTest, WholeSecondPauseEndsOnTheNthTick) {
  for (long n : {1L, 2L, 5L}) {
    clock_.Set(0);
    AddsCore::DateTime_Pausa(n);
    EXPECT_GT(clock_.Now(), (n - 1) * 1000) << n;
    EXPECT_LE(clock_.Now(), n * 1000) << n;
  }
  clock_.Set(0);
  events_ = 0;
  AddsCore::DateTime_Pausa(0);
  EXPECT_EQ(clock_.Now(), 0);
}

TEST(PauseRealClock, WaitsAtLeastItsSpan) {
  auto start = std::chrono::steady_clock::now();
  AddsCore::DateTime_PausaTimer(0.2);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(ms.count(), 199);  // the pump's clock counts whole milliseconds
  EXPECT_LT(ms.count(), 5000);
}

TEST(MinuteToTime, HoursAndMinutesWithLeadingZeros) {
  const std::pair<double, const char*> cases[] = {
      {0, "00:00"},     {5, "00:05"},    {75, "01:15"},       {600, "10:00"},
      {6000, "100:00"}, {59, "00:59"},   {60, "01:00"},       {1439, "23:59"},
      {1560, "26:00"},  {5999, "99:59"}, {75.5, "01:15,5"},   {-5, "-00:05"},
      {-75, "-01:15"},  {-0.0, "00:00"}, {-75.5, "-01:15,5"}, {-6000, "-100:00"},
  };
  char sep = CommaLocale() ? ',' : '.';
  for (const auto& [minutes, text] : cases) {
    std::string expected = text;
    for (char& c : expected)
      if (c == ',') c = sep;
    EXPECT_EQ(AddsCore::DateTime_MinuteToTime(minutes), expected) << minutes;
  }
  EXPECT_EQ(AddsCore::DateTime_MinuteToTime(std::numeric_limits<double>::infinity()), "00:00");
}

TEST(MinuteToTime, TextsReadAsNumbers) {
  std::string half = CommaLocale() ? "90,5" : "90.5";
  std::string halfText = CommaLocale() ? "01:30,5" : "01:30.5";
  const std::pair<std::string, std::string> cases[] = {
      {"75", "01:15"},  {" 30 ", "00:30"}, {half, halfText},
      {"abc", "00:00"}, {"", "00:00"},     {"1:15", "00:00"},
  };
  for (const auto& [text, result] : cases) EXPECT_EQ(AddsCore::DateTime_MinuteToTime(text), result) << text;
}
