// One byte connection over a pair of descriptors (the same one twice for a serial device): a
// bounded receive buffer filled without waiting, and sending that never blocks in write(2) and
// waits (SendWait) until the other side takes everything. End of file, a read or write error, a
// hang-up and a caller who takes nothing for too long make the channel gone for good; after
// that nothing waits and nothing is sent.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

class DescriptorChannel {
 public:
  DescriptorChannel(int inputFd, int outputFd);
  ~DescriptorChannel();
  DescriptorChannel(const DescriptorChannel&) = delete;
  DescriptorChannel& operator=(const DescriptorChannel&) = delete;

  // Reads what the connection holds now into the receive buffer, as far as it has room.
  void Fill();
  bool HasBuffered() const { return begin_ < end_; }
  // The next received byte, or 0 when none waits (reads the connection when the buffer is empty).
  int16_t ReadByte();
  // Moves up to room bytes of the receive buffer into `into`, reading the connection first when
  // the buffer is empty; gives how many.
  size_t Take(char* into, size_t room);
  // Forgets the receive buffer.
  void Forget() { begin_ = end_ = 0; }
  // Forgets the receive buffer and everything the connection holds now.
  void Discard();
  // Sends all of text in order, waiting for the other side to take it. Stops with false when
  // the channel goes, a hang-up signal arrives, lineDropped (polled while waiting) says so or
  // the send wait gives the caller up.
  bool Send(std::string_view text, const std::function<bool()>& lineDropped = {});
  // True once the channel is gone: end of file or an error met in reading what the connection
  // holds now (which it keeps), the other side's hang-up, or an earlier failure. waitEvents:
  // what a wait's poll() saw on the input just before (POLLIN | POLLRDHUP asked) with nothing
  // read since, which stands for a look of its own while the input and output are one file;
  // -1 for none.
  bool CarrierLost(short waitEvents = -1);

  void MarkGone();
  // The descriptor that becomes readable when input waits; -1 once the channel is gone.
  int InputFd() const { return gone_ ? -1 : inputFd_; }

 private:
  static constexpr size_t kBufferSize = 4096;
  // What one write may hand a descriptor that could block (after poll() said it takes some).
  static constexpr size_t kBlockingWriteChunk = 4096;

  // One read() into the given room, with end of file and errors marking the channel gone.
  size_t ReadSome(uint8_t* into, size_t room);
  // The same once poll() has reported the input's events: a read() only when it has some.
  size_t ReadReady(short events, uint8_t* into, size_t room);
  void FillFrom(short events);
  // Hands the other side what it takes now without waiting: the count, or -1 with errno.
  ssize_t WriteSome(const char* data, size_t size);

  int inputFd_;
  int outputFd_;
  bool socket_ = false;
  // The output as a descriptor that does not block: outputFd_ itself when it is so already,
  // else the output opened again (a tty or pipe), so that its file status is the channel's own;
  // -1 when neither is possible.
  int writerFd_ = -1;
  bool ownsWriter_ = false;
  bool outputIsInput_ = false;  // one file (a pty, a socket): its hang-up shows on the input
  bool gone_ = false;
  std::array<uint8_t, kBufferSize> buffer_{};
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace platform
