#include "platform/descriptor_channel.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/hangup_signals.h"

namespace platform {
namespace {

constexpr short kHangupEvents = POLLHUP | POLLERR | POLLNVAL;

// The events poll() reports on fd right now, or 0.
short EventsNow(int fd, short wanted) {
  pollfd entry{fd, wanted, 0};
  return poll(&entry, 1, 0) > 0 ? entry.revents : 0;
}

}  // namespace

size_t DescriptorChannel::ReadSome(uint8_t* into, size_t room) {
  if (gone_) return 0;
  short events = EventsNow(inputFd_, POLLIN);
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

void DescriptorChannel::Fill() {
  if (begin_ == end_) begin_ = end_ = 0;
  if (end_ == buffer_.size() && begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ < buffer_.size()) end_ += ReadSome(buffer_.data() + end_, buffer_.size() - end_);
}

int16_t DescriptorChannel::ReadByte() {
  if (begin_ == end_) Fill();
  if (begin_ == end_) return 0;
  return buffer_[begin_++];
}

void DescriptorChannel::Discard() {
  Forget();
  // Bounded, so that a caller who floods the line cannot keep the door here.
  std::array<uint8_t, kBufferSize> scratch;
  for (int round = 0; round < 64; ++round) {
    if (ReadSome(scratch.data(), scratch.size()) == 0) break;
  }
}

bool DescriptorChannel::PeerHungUp() {
  if (!gone_ && ((EventsNow(inputFd_, POLLIN) & kHangupEvents) ||
                 (EventsNow(outputFd_, POLLOUT) & kHangupEvents))) {
    gone_ = true;
  }
  return gone_;
}

bool DescriptorChannel::WaitWritable() {
  pollfd entry{outputFd_, POLLOUT, 0};
  int ready = poll(&entry, 1, kSendPollMilliseconds);
  if (ready < 0 && errno != EINTR) gone_ = true;
  if (ready > 0 && (entry.revents & kHangupEvents)) gone_ = true;
  return ready > 0 && !gone_;
}

bool DescriptorChannel::Send(std::string_view text, const std::function<bool()>& lineDropped) {
  size_t sent = 0;
  while (sent < text.size()) {
    if (gone_ || HangupSignalled()) return false;
    if (lineDropped && lineDropped()) {
      gone_ = true;
      return false;
    }
    if (!WaitWritable()) continue;
    size_t chunk = std::min(text.size() - sent, kWriteChunk);
    ssize_t count = write(outputFd_, text.data() + sent, chunk);
    if (count > 0) {
      sent += count;
    } else if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      gone_ = true;
    }
  }
  return !gone_;
}

}  // namespace platform
