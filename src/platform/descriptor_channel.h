// One byte connection over a pair of descriptors (the same one twice for a serial device): a
// bounded receive buffer filled without waiting, and sending that waits in poll() until the
// other side takes everything. End of file, a read or write error and a hang-up make the
// channel gone for good; after that nothing waits and nothing is sent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

class DescriptorChannel {
 public:
  DescriptorChannel(int inputFd, int outputFd) : inputFd_(inputFd), outputFd_(outputFd) {}

  // Reads what the connection holds now into the receive buffer, as far as it has room.
  void Fill();
  bool HasBuffered() const { return begin_ < end_; }
  // The next received byte, or 0 when none waits (reads the connection when the buffer is empty).
  int16_t ReadByte();
  // Forgets the receive buffer.
  void Forget() { begin_ = end_ = 0; }
  // Forgets the receive buffer and everything the connection holds now.
  void Discard();
  // Sends all of text in order, waiting for the other side to take it. Stops with false when
  // the channel goes, a hang-up signal arrives, or lineDropped (polled while waiting) says so.
  bool Send(std::string_view text, const std::function<bool()>& lineDropped = {});
  // True when the other side has hung up (checked without reading).
  bool PeerHungUp();

  bool Gone() const { return gone_; }
  void MarkGone() { gone_ = true; }
  // The descriptor that becomes readable when input waits; -1 once the channel is gone.
  int InputFd() const { return gone_ ? -1 : inputFd_; }

 private:
  static constexpr size_t kBufferSize = 4096;
  static constexpr size_t kWriteChunk = 4096;
  static constexpr int kSendPollMilliseconds = 250;

  // One read() into the given room, with end of file and errors marking the channel gone.
  size_t ReadSome(uint8_t* into, size_t room);
  bool WaitWritable();

  int inputFd_;
  int outputFd_;
  bool gone_ = false;
  std::array<uint8_t, kBufferSize> buffer_{};
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace platform
