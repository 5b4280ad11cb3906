#include "platform/control_sequence_filter.h"

namespace platform {
namespace {

constexpr uint8_t kEscape = 0x1b;

// ECMA-48: parameter and intermediate bytes, then one final byte.
bool IsParameterOrIntermediate(uint8_t byte) { return byte >= 0x20 && byte <= 0x3f; }
bool IsFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7e; }

}  // namespace

// A byte that cannot continue the sequence (a control character, DEL, an 8-bit byte) ends it
// unfinished and counts on its own, so that ENTER after a stray ESC [ is still ENTER. ESC
// followed by anything but "[" or "O" is no sequence: the ESC is dropped as a key the door
// ignores anyway, and the byte after it counts.
bool ControlSequenceFilter::IsKey(uint8_t byte) {
  switch (state_) {
    case State::kText:
      break;
    case State::kEscape:
      state_ = State::kText;
      if (byte == '[') {
        state_ = State::kControlSequence;
        return false;
      }
      if (byte == 'O') {
        state_ = State::kSingleShift;
        return false;
      }
      break;
    case State::kControlSequence:
      if (IsParameterOrIntermediate(byte)) return false;
      state_ = State::kText;
      if (IsFinal(byte)) return false;
      break;
    case State::kSingleShift:
      state_ = State::kText;
      if (IsFinal(byte)) return false;
      break;
  }
  if (byte == kEscape) {
    state_ = State::kEscape;
    return false;
  }
  return true;
}

}  // namespace platform
