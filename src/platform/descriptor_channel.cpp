#include "platform/descriptor_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/hangup_signals.h"
#include "platform/send_wait.h"

namespace platform {
namespace {

constexpr short kHangupEvents = POLLHUP | POLLERR | POLLNVAL;

// The events poll() reports on fd right now, or 0.
short EventsNow(int fd, short wanted) {
  pollfd entry{fd, wanted, 0};
  return poll(&entry, 1, 0) > 0 ? entry.revents : 0;
}

}  // namespace

DescriptorChannel::DescriptorChannel(int inputFd, int outputFd)
    : inputFd_(inputFd), outputFd_(outputFd) {
  struct stat status {};
  if (fstat(outputFd, &status) != 0) return;
  struct stat input {};
  outputIsInput_ =
      inputFd == outputFd || (fstat(inputFd, &input) == 0 && input.st_dev == status.st_dev &&
                              input.st_ino == status.st_ino);
  socket_ = S_ISSOCK(status.st_mode);
  if (socket_ || !(S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) return;
  int flags = fcntl(outputFd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK)) {
    writerFd_ = outputFd;
    return;
  }
  // The descriptor's file status is shared with the BBS, which may not expect it non-blocking.
  std::string path = "/proc/self/fd/" + std::to_string(outputFd);
  writerFd_ = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ownsWriter_ = writerFd_ >= 0;
}

DescriptorChannel::~DescriptorChannel() {
  if (ownsWriter_) close(writerFd_);
}

void DescriptorChannel::MarkGone() {
  gone_ = true;
  if (ownsWriter_) close(writerFd_);
  ownsWriter_ = false;
  writerFd_ = -1;
}

size_t DescriptorChannel::ReadSome(uint8_t* into, size_t room) {
  if (gone_) return 0;
  return ReadReady(EventsNow(inputFd_, POLLIN), into, room);
}

size_t DescriptorChannel::ReadReady(short events, uint8_t* into, size_t room) {
  if (events & POLLNVAL) {
    gone_ = true;
    return 0;
  }
  if (!(events & (POLLIN | POLLHUP | POLLERR))) return 0;
  ssize_t count = read(inputFd_, into, room);
  if (count > 0) return static_cast<size_t>(count);
  if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) gone_ = true;
  return 0;
}

void DescriptorChannel::Fill() { FillFrom(-1); }

// events: what poll() just reported for the input, or -1 to ask it.
void DescriptorChannel::FillFrom(short events) {
  if (begin_ == end_) begin_ = end_ = 0;
  // Read in bulk: a buffer that still holds half its size waits, so that a reader taking a
  // byte at a time does not cost a read (and a move of the buffer) per byte.
  if (gone_ || end_ - begin_ > buffer_.size() / 2) return;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (events < 0) events = EventsNow(inputFd_, POLLIN);
  end_ += ReadReady(events, buffer_.data() + end_, buffer_.size() - end_);
}

int16_t DescriptorChannel::ReadByte() {
  if (begin_ == end_) Fill();
  if (begin_ == end_) return 0;
  return buffer_[begin_++];
}

size_t DescriptorChannel::Take(char* into, size_t room) {
  if (begin_ == end_) Fill();
  size_t count = std::min(room, end_ - begin_);
  std::memcpy(into, buffer_.data() + begin_, count);
  begin_ += count;
  return count;
}

void DescriptorChannel::Discard() {
  Forget();
  // Bounded, so that a caller who floods the line cannot keep the door here.
  std::array<uint8_t, kBufferSize> scratch;
  for (int round = 0; round < 64; ++round) {
    if (ReadSome(scratch.data(), scratch.size()) == 0) break;
  }
}

bool DescriptorChannel::CarrierLost(short waitEvents) {
  if (gone_) return true;
  // One look at both ends: what waits is read in, and a hang-up is seen. A socket's peer that
  // has shut down its sending half (an orderly close, FIN) sends no more keys: that is the
  // caller's hang-up, whatever received bytes still wait to be read. The look of the wait
  // just before serves when the two ends are one file.
  pollfd entries[2] = {{inputFd_, POLLIN | POLLRDHUP, 0}, {outputFd_, POLLOUT, 0}};
  if (waitEvents >= 0 && outputIsInput_) {
    entries[0].revents = waitEvents;
  } else if (poll(entries, 2, 0) <= 0) {
    return false;
  }
  FillFrom(entries[0].revents);
  if ((entries[0].revents & (kHangupEvents | POLLRDHUP)) || (entries[1].revents & kHangupEvents)) {
    gone_ = true;
  }
  return gone_;
}

ssize_t DescriptorChannel::WriteSome(const char* data, size_t size) {
  if (socket_) return send(outputFd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  if (writerFd_ >= 0) return write(writerFd_, data, size);
  // Only the shared, blocking descriptor: a small write once poll() says it takes some.
  pollfd entry{outputFd_, POLLOUT, 0};
  if (poll(&entry, 1, 0) <= 0 || !(entry.revents & POLLOUT)) {
    errno = (entry.revents & kHangupEvents) ? EPIPE : EAGAIN;
    return -1;
  }
  return write(outputFd_, data, std::min(size, kBlockingWriteChunk));
}

bool DescriptorChannel::Send(std::string_view text, const std::function<bool()>& lineDropped) {
  size_t sent = 0;
  SendWait wait;
  while (sent < text.size()) {
    if (gone_ || HangupSignalled()) return false;
    if (lineDropped && lineDropped()) {
      MarkGone();
      return false;
    }
    ssize_t count = WriteSome(text.data() + sent, text.size() - sent);
    if (count > 0) {
      sent += static_cast<size_t>(count);
      wait.Progressed();
    } else if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      MarkGone();
    } else if (!wait.Wait(outputFd_)) {
      MarkGone();
    }
  }
  return !gone_;
}

}  // namespace platform
