#include "platform/layered_connection.h"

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
  for (size_t count = 0; count < kFlushLimit; ++count) {
    if (!inner_->HasBufferedInput() && !inner_->InputReady()) break;
    Decode(static_cast<uint8_t>(inner_->ReadByte()), dropped);
    dropped.clear();
  }
}

void LayeredConnection::DecodeSome(size_t budget) {
  if (next_ == decoded_.size()) {
    decoded_.clear();
    next_ = 0;
  }
  while (decoded_.empty() && budget > 0) {
    if (!inner_->HasBufferedInput() && !inner_->InputReady()) return;
    do {
      Decode(static_cast<uint8_t>(inner_->ReadByte()), decoded_);
      --budget;
    } while (decoded_.empty() && budget > 0 && inner_->HasBufferedInput());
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

bool LayeredConnection::HasBufferedInput() const {
  return next_ < decoded_.size() || inner_->HasBufferedInput();
}

}  // namespace platform
