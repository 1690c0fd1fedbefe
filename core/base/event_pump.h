#pragma once
// The hooks through which core's waits keep a window responsive and tell
// time.  Without windows the pump does nothing; ui_helpers points it at
// Qt's event processing.  Tests replace the clock to run waits instantly.
#include <chrono>
#include <functional>

namespace pump {

// Lets the program's window process its pending events.
void ProcessEvents();
void SetEventPump(std::function<void()> pump);

// Monotonic clock used by every wait: milliseconds since an arbitrary start.
using Millis = long long;
Millis Now();
// Waits about `ms` milliseconds (the default sleeps; a test clock advances).
void Sleep(Millis ms);

// For a loop that would let the window process its events after every
// step (a row of a report, a line of a list): it does so on the first step
// and then once `everyMs` of work have passed, as often as a user can see,
// so the window repaints and its buttons answer without a pump a step.
class Pacer {
 public:
  explicit Pacer(Millis everyMs = 25) : every_(everyMs) {}
  void Tick();

 private:
  Millis every_;
  Millis last_ = 0;
  bool pumped_ = false;
};

struct Clock {
  std::function<Millis()> now;
  std::function<void(Millis)> sleep;
};
// Replaces the clock; an empty Clock restores the real one.
void SetClock(Clock clock);

}  // namespace pump
