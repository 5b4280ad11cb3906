#include "platform/send_wait.h"

#include <poll.h>

#include "platform/clock.h"
#include "platform/hangup_signals.h"

namespace platform {
namespace {

constexpr std::chrono::milliseconds kRound{1000};

SendStallCheck stallCheck = nullptr;

}  // namespace

void InstallSendStallCheck(SendStallCheck check) { stallCheck = check; }

SendWait::SendWait() : lastProgress_(MillisecondsSinceMidnight()) {}

void SendWait::Progressed() { lastProgress_ = MillisecondsSinceMidnight(); }

bool SendWait::Wait(int fd) {
  if (fd >= 0) {
    pollfd entry{fd, POLLOUT, 0};
    if (PollUnlessHangup(&entry, 1, static_cast<int>(kRound.count())) > 0 &&
        (entry.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      return false;
    }
  } else {
    SleepUnlessHangup(kRound);
  }
  int32_t stalled = MillisecondsSinceMidnight() - lastProgress_;
  if (stalled < 0) stalled += 86400 * 1000;
  return !(stallCheck && stallCheck(std::chrono::milliseconds(stalled)));
}

}  // namespace platform
