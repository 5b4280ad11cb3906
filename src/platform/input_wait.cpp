#include "platform/input_wait.h"

#include <poll.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/local_display.h"
#include "platform/serial_port.h"

namespace platform {

// Returns when the connection or the local keyboard has something, after at most tick, or
// earlier when a signal (a hang-up) arrives.
void WaitForInput(std::chrono::milliseconds tick) {
  if (PortHasBufferedInput()) return;
  pollfd watched[2];
  int count = 0;
  int portFd = PortInputFd();
  int keyboardFd = Display().KeyboardFd();
  if (portFd >= 0) watched[count++] = {portFd, POLLIN, 0};
  int keyboardSlot = count;
  if (keyboardFd >= 0) watched[count++] = {keyboardFd, POLLIN, 0};
  if (count == 0) {
    CurrentClock().Sleep(tick);
    return;
  }
  int ready = poll(watched, count, static_cast<int>(tick.count()));
  // A keyboard that has gone away stays "ready" for ever: wait the tick out instead of spinning.
  bool onlyDeadKeyboard = ready == 1 && keyboardFd >= 0 &&
                          (watched[keyboardSlot].revents & (POLLHUP | POLLERR | POLLNVAL)) &&
                          !(watched[keyboardSlot].revents & POLLIN);
  if (onlyDeadKeyboard) CurrentClock().Sleep(tick);
}

void WaitForCaller(std::chrono::milliseconds tick) {
  if (PortHasBufferedInput()) return;
  int portFd = PortInputFd();
  if (portFd < 0) {
    CurrentClock().Sleep(tick);
    return;
  }
  pollfd watched{portFd, POLLIN, 0};
  poll(&watched, 1, static_cast<int>(tick.count()));
}

bool CallerGoneWhileWaiting() {
  return CarrierLossRaised() || (CarrierLossArmed() && PortCarrierLost() != 0);
}

void Pause(int16_t seconds) {
  if (seconds <= 0) return;
  Display().Refresh();
  // 18 ticks of the PC timer per counted second, 18.2 ticks a second. A caller who hangs up
  // cuts the pause short, so that the door can give the node back at once: nothing reads the
  // connection meanwhile, so each slice asks the kit whether the caller is still there. While
  // the carrier-loss event is disarmed (the log-off's own hang-up) the pause keeps its full
  // length, which the modem needs.
  auto left = std::chrono::milliseconds(seconds * 18 * 10000 / 182);
  constexpr auto kSlice = std::chrono::milliseconds(50);
  while (left.count() > 0 && !CallerGoneWhileWaiting()) {
    auto slice = std::min(left, std::chrono::milliseconds(kSlice));
    CurrentClock().Sleep(slice);
    left -= slice;
  }
}

}  // namespace platform
