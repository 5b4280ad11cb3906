// The carrier-loss event and the hang-up signals behind it. SIGHUP and SIGTERM (how a BBS ends a
// door whose caller is gone) set a sticky hang-up state and raise the event; the kit raises the
// event itself when it meets a lost carrier. Everything here is safe to read from any context.
#pragma once

namespace platform {

// Raises the carrier-loss event (CarrierLossRaised() then answers true until cleared).
void RaiseCarrierLoss();
// True once SIGHUP or SIGTERM has arrived; stays true for the rest of the process.
bool HangupSignalled();
// Forgets a hang-up signal (tests only).
void ForgetHangupSignal();

// Ignores SIGINT, SIGQUIT and SIGTSTP, which a ^C, ^\ or ^Z on a terminal that is not yet in
// raw mode would send; a child shell gets them back.
void IgnoreKeyboardSignals();

}  // namespace platform
