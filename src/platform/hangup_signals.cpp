#include "platform/hangup_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/clock.h"

namespace platform {
namespace {

volatile std::sig_atomic_t hangupSignalled = 0;
volatile std::sig_atomic_t carrierLossRaised = 0;
// The wake-up pipe: the handler writes a byte, and every wait watches the reading end, so that
// a signal landing between a wait's last look at the flags and its poll() still ends it.
int wakeRead = -1;
int wakeWrite = -1;

void OnHangupSignal(int) {
  hangupSignalled = 1;
  carrierLossRaised = 1;
  int saved = errno;
  if (wakeWrite >= 0) (void)!write(wakeWrite, "", 1);
  errno = saved;
}

// Empties the wake-up pipe; it is full of nothing again until the next signal.
void DrainWakePipe() {
  char bytes[64];
  while (wakeRead >= 0 && read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}

// Keeps fd clear of standard input, output and error, which may be closed now and mean the
// caller's connection later.
int AboveStandardDescriptors(int fd) {
  if (fd > STDERR_FILENO) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

}  // namespace

void RaiseCarrierLoss() { carrierLossRaised = 1; }

bool CarrierLossRaised() { return carrierLossRaised != 0; }

void ClearCarrierLoss() { carrierLossRaised = 0; }

bool HangupSignalled() { return hangupSignalled != 0; }

void ForgetHangupSignal() {
  hangupSignalled = 0;
  DrainWakePipe();
}

int HangupWakeFd() { return wakeRead; }

int PollUnlessHangup(pollfd* fds, int count, int timeoutMs) {
  constexpr int kMostWatched = 4;
  if (HangupSignalled()) {
    errno = EINTR;
    return -1;
  }
  if (wakeRead < 0 || count >= kMostWatched) return poll(fds, count, timeoutMs);
  pollfd watched[kMostWatched];
  for (int i = 0; i < count; ++i) watched[i] = fds[i];
  watched[count] = {wakeRead, POLLIN, 0};
  int ready = poll(watched, count + 1, timeoutMs);
  for (int i = 0; i < count; ++i) fds[i].revents = watched[i].revents;
  if (ready <= 0 || !(watched[count].revents & POLLIN)) return ready;
  if (HangupSignalled()) {
    errno = EINTR;
    return -1;
  }
  // A byte without the flag: the handler ran in a child between fork and exec.
  DrainWakePipe();
  return ready - 1;
}

void SleepUnlessHangup(std::chrono::milliseconds duration) {
  if (HangupSignalled()) return;
  CurrentClock().SleepUntilReadable(duration, wakeRead);
}

void IgnoreKeyboardSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signalNumber : {SIGINT, SIGQUIT, SIGTSTP}) sigaction(signalNumber, &ignore, nullptr);
}

void InstallHangupHandlers() {
  if (wakeRead < 0) {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
      wakeRead = AboveStandardDescriptors(ends[0]);
      wakeWrite = AboveStandardDescriptors(ends[1]);
    }
  }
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
