#include "platform/hangup_signals.h"

#include <csignal>

#include "platform/serial_port.h"

namespace platform {
namespace {

volatile std::sig_atomic_t hangupSignalled = 0;
volatile std::sig_atomic_t carrierLossRaised = 0;

void OnHangupSignal(int) {
  hangupSignalled = 1;
  carrierLossRaised = 1;
}

}  // namespace

void RaiseCarrierLoss() { carrierLossRaised = 1; }

bool CarrierLossRaised() { return carrierLossRaised != 0; }

void ClearCarrierLoss() { carrierLossRaised = 0; }

bool HangupSignalled() { return hangupSignalled != 0; }

void ForgetHangupSignal() { hangupSignalled = 0; }

void IgnoreKeyboardSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signalNumber : {SIGINT, SIGQUIT, SIGTSTP}) sigaction(signalNumber, &ignore, nullptr);
}

void InstallHangupHandlers() {
  struct sigaction action {};
  action.sa_handler = OnHangupSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting poll() or write() returns at once
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace platform
