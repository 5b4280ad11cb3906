// The caller's bytes without the control sequences that the caller's terminal sends on its own:
// its reports (device attributes ESC [ ? ... c, cursor positions ESC [ row ; column R, focus
// ESC [ I and ESC [ O), which may come at any time unasked, and the sequences of the cursor and
// function keys, which the door does not take from the caller. A sequence may arrive split
// across reads; it is dropped whole and none of its bytes becomes a key.
#pragma once

#include <cstdint>

namespace platform {

class ControlSequenceFilter {
 public:
  // True when byte is a key of its own, false when it starts or continues a sequence.
  bool IsKey(uint8_t byte);
  void Reset() { state_ = State::kText; }

 private:
  enum class State : uint8_t { kText, kEscape, kControlSequence, kSingleShift };

  State state_ = State::kText;
};

}  // namespace platform
