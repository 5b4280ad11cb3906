// The one place where the door waits: the input loop blocks here, in poll() on the connection
// and the local keyboard, until a byte, a key, a hang-up, a signal or the moment the loop has
// next something to do, so that an idle door uses no CPU and a key is answered at once. With no
// descriptor to watch it sleeps on the clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// Gives false when the wait ran out with the caller's connection watched and quiet (nothing to
// read, no hang-up), so that the loop need not ask the connection again; true otherwise.
bool WaitForInput(std::chrono::milliseconds longest);

// Waits up to tick for the caller's connection alone: returns when received bytes wait, or
// earlier when a byte or a hang-up arrives. The local keyboard is not watched.
void WaitForCaller(std::chrono::milliseconds tick);

// True when the caller has hung up: the carrier-loss event, or, while it is armed, a lost
// carrier. For waits that read nothing from the connection.
bool CallerGoneWhileWaiting();

// Waits n x 18 ticks of 1/18.2 s (PauseLength), servicing nothing; a caller who hangs up while
// the carrier-loss event is armed cuts it short.
void Pause(int16_t seconds);
std::chrono::milliseconds PauseLength(int16_t seconds);
// The same wait for a length of the caller's own.
void PauseFor(std::chrono::milliseconds length);

}  // namespace platform
