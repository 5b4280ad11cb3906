// Time and carrier supervision.
#pragma once

#include <cstdint>

void CheckTime(int32_t& lastKeyTime);
// The door's carrier-loss handler, which start-up installs in the serial-port kit; the kit
// runs it (platform::RunCarrierLossHandler) and keeps it from being re-entered.
void HandleCarrierLoss();
// Opens the caller's port as the command line asks: through the BBS's own driver or directly.
// A driver that does not answer ends the session.
void OpenCallerPort();
