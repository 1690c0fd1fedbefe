#include "core/base/event_pump.h"

#include <time.h>

#include <thread>

namespace pump {
namespace {
std::function<void()>& PumpFn() {
  static std::function<void()> fn;
  return fn;
}
Clock& ClockFn() {
  static Clock c;
  return c;
}
}  // namespace

void ProcessEvents() {
  if (PumpFn()) PumpFn()();
}

namespace {
// The pacer's clock: the test clock when there is one, else the coarse
// monotonic clock (a few milliseconds fine, far finer than the pace, and
// read in a fraction of the precise one's time, as it is read every step).
Millis PaceNow() {
  if (ClockFn().now) return ClockFn().now();
  timespec t{};
  if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &t) != 0) return Now();
  return static_cast<Millis>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
}  // namespace

void Pacer::Tick() {
  const Millis now = PaceNow();
  if (pumped_ && now - last_ < every_) return;
  pumped_ = true;
  last_ = now;
  ProcessEvents();
}

void SetEventPump(std::function<void()> p) { PumpFn() = std::move(p); }

Millis Now() {
  if (ClockFn().now) return ClockFn().now();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Sleep(Millis ms) {
  if (ClockFn().sleep) {
    ClockFn().sleep(ms);
    return;
  }
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetClock(Clock c) { ClockFn() = std::move(c); }

}  // namespace pump
