#pragma once
// The waits of the network members: they poll, let the window process its
// events on every poll, and tell time by core's replaceable clock.
#include <functional>

#include "comms/network/socket_xctl.h"
#include "core/base/event_pump.h"

namespace netwait {

// Polls `done` until it answers true or `ms` milliseconds have passed;
// gives its last answer.  `done` is asked at least once.
bool Until(const std::function<bool()>& done, pump::Millis ms);

// Waits up to `ms` for a stream connection; a refused or unreachable peer
// ends the wait at once, since the answer would be the same after the full
// wait and the window need not be held.  True when connected.
bool Connected(SocketXCtl& socket, pump::Millis ms);

// The end of every exchange: Close, the pause after it, and a second Close
// with a wait for the closed state should the first not have done it.
void CloseAndSettle(SocketXCtl& socket, double pauseSeconds);

}  // namespace netwait
