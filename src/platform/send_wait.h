// The wait of a send that the other side does not take at once. It waits in rounds of at most a
// second (on the clock when there is no descriptor) and, after each round, asks the door's stall
// check how long the output may stand still, so that a caller who stops reading does not hold
// the node for ever.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// True when output that has made no progress for stalled counts as a lost caller.
using SendStallCheck = bool (*)(std::chrono::milliseconds stalled);
// Installed once at start-up; nullptr (the default) lets a send wait as long as it takes.
void InstallSendStallCheck(SendStallCheck check);

class SendWait {
 public:
  SendWait();
  // Some output went: the output is not standing still.
  void Progressed();
  // Waits one round for fd (-1: none) to take more output. False when the caller counts as
  // lost: fd has hung up or failed, or the stall check says so.
  bool Wait(int fd);

 private:
  int32_t lastProgress_;
};

}  // namespace platform
