// The carrier-loss event and the hang-up signals behind it. SIGHUP and SIGTERM (how a BBS ends a
// door whose caller is gone) set a sticky hang-up state and raise the event; the kit raises the
// event itself when it meets a lost carrier. Everything here is safe to read from any context.
// A wait that could outlast a hang-up signal waits through PollUnlessHangup or SleepUnlessHangup,
// which end at once however close before the wait the signal lands.
#pragma once

#include <poll.h>

#include <chrono>

namespace platform {

// The carrier-loss event: a flag raised by the kit when it meets a lost carrier and by a
// hang-up signal; it stays raised until cleared.
void RaiseCarrierLoss();
bool CarrierLossRaised();
void ClearCarrierLoss();
// True once SIGHUP or SIGTERM has arrived; stays true for the rest of the process.
bool HangupSignalled();
// Forgets a hang-up signal (tests only).
void ForgetHangupSignal();

// A descriptor that is readable from the first hang-up signal on; -1 before the handlers are
// installed.
int HangupWakeFd();
// poll() of up to three descriptors that also ends once a hang-up signal has arrived, before
// the call or during it: then -1 with errno EINTR, as a poll() the signal interrupted.
int PollUnlessHangup(pollfd* fds, int count, int timeoutMs);
// Sleeps on the clock; a hang-up signal, before the call or during it, ends the sleep of the
// real clock at once.
void SleepUnlessHangup(std::chrono::milliseconds duration);

// Installs the handlers that turn SIGHUP and SIGTERM into carrier loss and ignore SIGPIPE.
void InstallHangupHandlers();

// Ignores SIGINT, SIGQUIT and SIGTSTP, which a ^C, ^\ or ^Z on a terminal that is not yet in
// raw mode would send; a child shell gets them back.
void IgnoreKeyboardSignals();

}  // namespace platform
