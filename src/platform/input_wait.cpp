#include "platform/input_wait.h"

#include <poll.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/hangup_signals.h"
#include "platform/local_display.h"
#include "platform/serial_port.h"

namespace platform {
namespace {

constexpr short kGoneEvents = POLLHUP | POLLERR | POLLNVAL;

// Milliseconds from earlier to later on the clock, across midnight; a clock that went back
// counts as no time.
std::chrono::milliseconds Elapsed(int32_t earlier, int32_t later) {
  int32_t difference = later - earlier;
  if (difference < 0) difference += 86400 * 1000;
  return std::chrono::milliseconds(difference);
}

// Waits up to longest for the caller's connection to hang up (a pty's hang-up, a socket's end
// of file), ignoring bytes the caller types meanwhile. Gives how long it waited.
std::chrono::milliseconds WaitForHangup(int fd, std::chrono::milliseconds longest) {
  int32_t start = MillisecondsSinceMidnight();
  pollfd entry{fd, POLLRDHUP, 0};
  int ready = PollUnlessHangup(&entry, 1, static_cast<int>(longest.count()));
  if (ready == 0) return longest;
  return std::min(longest, Elapsed(start, MillisecondsSinceMidnight()));
}

}  // namespace

bool WaitForInput(std::chrono::milliseconds longest) {
  SendHeldOutput();
  PortTakeWaitEvents(-1);
  if (PortHasBufferedInput() || CarrierLossRaised()) return true;
  pollfd watched[2];
  int count = 0;
  int portFd = PortInputFd();
  int keyboardFd = Display().KeyboardFd();
  // The connection's hang-up is asked for too, so that the carrier check after the wait can
  // go by what the wait saw.
  if (portFd >= 0) watched[count++] = {portFd, POLLIN | POLLRDHUP, 0};
  int keyboardSlot = count;
  if (keyboardFd >= 0) watched[count++] = {keyboardFd, POLLIN, 0};
  if (count == 0) {
    SleepUnlessHangup(longest);
    return true;
  }
  int ready = PollUnlessHangup(watched, count, static_cast<int>(longest.count()));
  if (portFd >= 0 && ready >= 0) PortTakeWaitEvents(watched[0].revents);
  if (ready == 0) return portFd < 0;
  // A keyboard that has gone away stays "ready" for ever: wait the time out instead of spinning.
  bool onlyDeadKeyboard = ready == 1 && keyboardFd >= 0 &&
                          (watched[keyboardSlot].revents & kGoneEvents) &&
                          !(watched[keyboardSlot].revents & POLLIN);
  if (onlyDeadKeyboard) SleepUnlessHangup(longest);
  return true;
}

void WaitForCaller(std::chrono::milliseconds tick) {
  SendHeldOutput();
  if (PortHasBufferedInput()) return;
  int portFd = PortInputFd();
  if (portFd < 0) {
    SleepUnlessHangup(tick);
    return;
  }
  pollfd watched{portFd, POLLIN, 0};
  PollUnlessHangup(&watched, 1, static_cast<int>(tick.count()));
}

bool CallerGoneWhileWaiting() {
  return CarrierLossRaised() || (CarrierLossArmed() && PortCarrierLost() != 0);
}

void Pause(int16_t seconds) { PauseFor(PauseLength(seconds)); }

std::chrono::milliseconds PauseLength(int16_t seconds) {
  // 18 ticks of the PC timer per counted second, 18.2 ticks a second.
  return std::chrono::milliseconds(seconds * 18 * 10000 / 182);
}

void PauseFor(std::chrono::milliseconds length) {
  SendHeldOutput();
  if (length.count() <= 0) return;
  Display().Refresh();
  // A caller who hangs up cuts the pause short, so that the door can give the node back at
  // once: nothing reads the connection meanwhile, so the pause waits for the connection's
  // hang-up where a wait sees one, and otherwise asks the kit in slices whether the caller is
  // still there. While the carrier-loss event is disarmed (the log-off's own hang-up) the pause
  // keeps its full length, which the modem needs.
  auto left = length;
  constexpr auto kSlice = std::chrono::milliseconds(50);
  while (left.count() > 0 && !CallerGoneWhileWaiting()) {
    int fd = CarrierLossArmed() && PortHangupWakesWait() ? PortInputFd() : -1;
    if (fd >= 0) {
      left -= WaitForHangup(fd, left);
      continue;
    }
    auto slice = std::min(left, std::chrono::milliseconds(kSlice));
    CurrentClock().Sleep(slice);
    left -= slice;
  }
}

}  // namespace platform
