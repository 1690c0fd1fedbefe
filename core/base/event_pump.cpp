#include "core/base/event_pump.h"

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

void Pacer::Tick() {
  const Millis now = Now();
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
