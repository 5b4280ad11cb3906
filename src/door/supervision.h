// Time and carrier supervision.
#pragma once

#include <chrono>
#include <cstdint>

void CheckTime(int32_t& lastKeyTime);
// How long the input loop may wait for a key at nowMilliseconds (since midnight), at a prompt
// that began at promptStart (seconds since midnight) with promptTimeout seconds (0: none),
// before one of its checks can act: the keyboard time-out, the prompt's time-out, the
// half-minute status line (which also moves the time limit on) and the idle refresh window.
// One tick (as long as a check acts at every turn, or while a console or a line whose hang-up
// no wait sees needs looking after); never past the moment a check acts.
std::chrono::milliseconds LongestWait(int32_t nowMilliseconds, int32_t promptStart,
                                      int32_t promptTimeout);
// The watch over a send that the caller does not take, which start-up installs in the kit: the
// caller counts as lost once the output has stood still for the keyboard time-out, or at all
// past the end of the time limit.
bool SendStalledTooLong(std::chrono::milliseconds stalled);
// The door's carrier-loss handler, which start-up installs in the serial-port kit; the kit
// runs it (platform::RunCarrierLossHandler) and keeps it from being re-entered.
void HandleCarrierLoss();
// Opens the caller's port as the command line asks: through the BBS's own driver or directly.
// A driver that does not answer ends the session.
void OpenCallerPort();
