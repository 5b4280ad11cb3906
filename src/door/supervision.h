// Time and carrier supervision.
#pragma once

#include <chrono>
#include <cstdint>

// The checks of the input loop's turn: the keyboard time-out, the time limit and, in the idle
// refresh window (50 to 55 and 110 to 115 seconds after the last key), the caller's port closed
// and re-opened, with a pause of two seconds and a tick.
void CheckTime(int32_t& lastKeyTime);
// How long the input loop may wait for a key at nowMilliseconds (since midnight), at a prompt
// that began at promptStart (seconds since midnight) with promptTimeout seconds (0: none),
// before one of its checks can act: the keyboard time-out, the prompt's time-out, the idle
// refresh window, and the half-minute status line at which the time limit runs out (the
// other half-minute marks are drawn at the next turn, whenever it comes). In the refresh window
// not at all once the next refresh may come (its pause has spaced them); one tick while the
// time limit has run out, or while a console or a line whose hang-up no wait sees needs
// looking after; never past the moment a check acts.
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
