#include "platform/input_wait.h"

#include <poll.h>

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

}  // namespace platform
