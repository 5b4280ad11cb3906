// Time and carrier supervision, and the door's wrappers of the kit's sending and input-ready
// calls, which run the carrier-loss handler as soon as the call returns.
#pragma once

#include <cstdint>
#include <string_view>

void CheckTime(int32_t& lastKeyTime);
void HandleCarrierLoss();
void SendToCaller(std::string_view text);
int16_t CallerInputReady();
// Opens the caller's port as the command line asks: through the BBS's own driver or directly.
// A driver that does not answer ends the session.
void OpenCallerPort();
void ArmCarrierLoss();
void DisarmCarrierLoss();
bool CarrierLossArmed();
