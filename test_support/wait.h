#pragma once
// Waiting in tests without an event loop: for a child process or a peer
// to finish something.  Window tests wait with test_support/gui/wait.h,
// which serves the window events meanwhile.
#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// Checks `done` every 50 ms (real time) until it holds, at most `limit`;
// false if it never held.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

}  // namespace testing_support
