#include "platform/layered_connection.h"

#include <algorithm>

namespace platform {

void LayeredConnection::Close() {
  decoded_.clear();
  next_ = 0;
  inner_->Close();
}

void LayeredConnection::FlushInput() {
  decoded_.clear();
  next_ = 0;
  std::string dropped;
  char received[kDecodeBudget];
  for (size_t taken = 0; taken < kFlushLimit;) {
    size_t count = inner_->TakeInput(received, sizeof received);
    if (count == 0) break;
    Decode({received, count}, dropped);
    dropped.clear();
    taken += count;
  }
}

void LayeredConnection::DecodeSome(size_t budget) {
  if (next_ == decoded_.size()) {
    decoded_.clear();
    next_ = 0;
  }
  char received[kDecodeBudget];
  while (decoded_.empty() && budget > 0) {
    size_t count = inner_->TakeInput(received, std::min(budget, sizeof received));
    if (count == 0) return;
    Decode({received, count}, decoded_);
    budget -= count;
  }
}

bool LayeredConnection::InputReady() {
  DecodeSome(kDecodeBudget);
  return next_ < decoded_.size();
}

int16_t LayeredConnection::ReadByte() {
  DecodeSome(kDecodeBudget);
  if (next_ == decoded_.size()) return 0;
  return static_cast<uint8_t>(decoded_[next_++]);
}

size_t LayeredConnection::TakeInput(char* into, size_t room) {
  DecodeSome(kDecodeBudget);
  size_t count = std::min(room, decoded_.size() - next_);
  decoded_.copy(into, count, next_);
  next_ += count;
  return count;
}

bool LayeredConnection::HasBufferedInput() const {
  return next_ < decoded_.size() || inner_->HasBufferedInput();
}

}  // namespace platform
