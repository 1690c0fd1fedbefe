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

struct Clock {
  std::function<Millis()> now;
  std::function<void(Millis)> sleep;
};
// Replaces the clock; an empty Clock restores the real one.
void SetClock(Clock clock);

}  // namespace pump
