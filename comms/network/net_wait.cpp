/*
 * Polls a condition against a deadline while events are processed, and builds the connect and
 * close waits of the network members on that loop.
 */
#include "comms/network/net_wait.h"

#include "core/datetime/adds_datetime.h"

namespace netwait {
namespace {
constexpr pump::Millis kPollMs = 10;
}

bool Until(const std::function<bool()>& done, pump::Millis ms) {
  const pump::Millis start = pump::Now();
  for (;;) {
    pump::ProcessEvents();
    if (done()) return true;
    // The last sleep is cut to the time left: with 4 ms to go it sleeps 4, not 10, and the
    // condition is asked once more.
    pump::Millis left = ms - (pump::Now() - start);
    if (left <= 0) return false;
    pump::Sleep(left < kPollMs ? left : kPollMs);
  }
}

bool Connected(SocketXCtl& socket, pump::Millis ms) {
  Until(
      [&] {
        int s = socket.State();
        return s == SocketXCtl::kConnected || s == SocketXCtl::kConnectFailed;
      },
      ms);
  return socket.State() == SocketXCtl::kConnected;
}

void CloseAndSettle(SocketXCtl& socket, double pauseSeconds) {
  socket.Close();
  AddsDateTime::DateTime_PausaTimer(pauseSeconds);
  if (socket.State() != SocketXCtl::kClosed) {
    socket.Close();
    Until([&] { return socket.State() == SocketXCtl::kClosed; }, 10000);
  }
}

}  // namespace netwait
