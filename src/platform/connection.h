// One connection to the caller, as the serial-port kit drives it: a serial device, the BBS's
// standard input and output, a layer that recodes another connection, or a test's stand-in.
// Reads never block; a send goes out whole before it returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

class Connection {
 public:
  virtual ~Connection() = default;
  virtual void Close() = 0;
  virtual void FlushInput() = 0;
  virtual bool InputReady() = 0;                 // false also when the carrier is gone
  virtual int16_t ReadByte() = 0;                // 0 when nothing waits
  virtual bool Send(std::string_view text) = 0;  // false when the carrier went
  virtual bool CarrierLost() = 0;
  virtual void SetDtr(bool on) = 0;
  virtual int InputFd() const = 0;
  // True when received bytes wait in the connection's own buffer.
  virtual bool HasBufferedInput() const { return false; }
  // Moves up to room received bytes into `into` without waiting, those the connection holds
  // first; gives how many. A connection with a buffer of its own hands it over in one piece.
  virtual size_t TakeInput(char* into, size_t room) {
    size_t taken = 0;
    while (taken < room && (HasBufferedInput() || InputReady())) {
      into[taken++] = static_cast<char>(ReadByte());
    }
    return taken;
  }
  // True when a hang-up makes InputFd() readable or hung up, so that a wait in poll() sees it
  // (false for a serial line, whose carrier is only seen by asking the line).
  virtual bool HangupWakesWait() const { return false; }
  // CarrierLost() straight after a wait whose poll() saw waitEvents on InputFd() (asked for
  // POLLIN | POLLRDHUP; -1 for no such wait), with nothing read since: the connection may go
  // by them instead of asking again.
  virtual bool CarrierLostAfterWait(short /*waitEvents*/) { return CarrierLost(); }
};

}  // namespace platform
