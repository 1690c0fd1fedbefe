#pragma once
// Test clocks for the suite's waits (pump::SetClock), restored to the real
// clock when they go.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <thread>

#include "core/base/event_pump.h"

// A clock that stands still unless the code under test sleeps: every wait
// runs at once and deterministically, and the total of the pauses can be
// read.  A sleep moves it by its length, but never by less than `least`
// (1 keeps a wait that sleeps 0 moving; 0 ignores negative sleeps).
class FakeClock {
 public:
  static constexpr pump::Millis kAsAsked = std::numeric_limits<pump::Millis>::min();

  explicit FakeClock(pump::Millis start = 0, pump::Millis least = kAsAsked) : now_(start), least_(least) {
    pump::SetClock({[this] { return now_.load(); },
                    [this](pump::Millis ms) {
                      ++sleeps_;
                      now_ += std::max(ms, least_);
                      if (onSleep_) onSleep_(ms);
                    }});
  }
  ~FakeClock() { pump::SetClock({}); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  pump::Millis Now() const { return now_.load(); }
  void Set(pump::Millis now) { now_ = now; }
  void Advance(pump::Millis ms) { now_ += ms; }
  // How often the code slept.
  int Sleeps() const { return sleeps_.load(); }
  void ResetSleeps() { sleeps_ = 0; }
  // Called after each sleep with the length asked for.
  void OnSleep(std::function<void(pump::Millis)> f) { onSleep_ = std::move(f); }

 private:
  std::atomic<pump::Millis> now_;
  const pump::Millis least_;
  std::atomic<int> sleeps_{0};
  std::function<void(pump::Millis)> onSleep_;
};

// The real clock, sped up while it lives, so that long pauses and time-outs
// cost little while real peers still get real time to answer.
class FastClock {
 public:
  // Everything runs `factor` times faster: the time read and every sleep.
  explicit FastClock(long long factor = 20) {
    using namespace std::chrono;
    auto start = steady_clock::now();
    pump::SetClock(pump::Clock{[start, factor] {
                                 return duration_cast<microseconds>(steady_clock::now() - start).count() *
                                        factor / 1000;
                               },
                               [factor](pump::Millis ms) {
                                 if (ms > 0)
                                   std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000 / factor));
                               }});
  }

  // Time runs at its real pace, but a sleep costs only a moment and moves
  // the clock by its full length: a 10-second wait for a silent peer takes
  // a fraction of a second, while a peer thread that answers at once still
  // answers in time.  The clock reads from 1000000.
  struct SkipSleeps {};
  explicit FastClock(SkipSleeps) {
    const pump::Millis start = Real();
    pump::SetClock({[this, start] { return 1000000 + Real() - start + bonus_.load(); },
                    [this](pump::Millis ms) {
                      std::this_thread::sleep_for(std::chrono::microseconds(250));
                      if (ms > 0) bonus_ += ms;
                    }});
  }

  ~FastClock() { pump::SetClock({}); }
  FastClock(const FastClock&) = delete;
  FastClock& operator=(const FastClock&) = delete;

 private:
  static pump::Millis Real() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  std::atomic<pump::Millis> bonus_{0};
};
