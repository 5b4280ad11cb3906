// The one place where the door waits: the input loop blocks here, in poll() on the connection
// and the local keyboard, for at most one tick, so that an idle door uses no CPU and a key is
// answered at once. With no descriptor to watch it sleeps on the clock.
#pragma once

#include <chrono>

namespace platform {

void WaitForInput(std::chrono::milliseconds tick);

}  // namespace platform
