#include "platform/ansi_parser.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "platform/byte_state_table.h"

namespace platform {

void CsiSequence::Clear() {
  finalByte = 0;
  privateMarker = 0;
  intermediate = 0;
  count_ = 0;
  dropping_ = false;
}

void CsiSequence::AddDigit(uint8_t digit) {
  if (count_ == 0) values_[count_++] = -1;
  if (dropping_) return;
  int& value = values_[count_ - 1];
  value = std::min(std::max(value, 0) * 10 + (digit - '0'), kMaxParameterValue);
}

void CsiSequence::NextParameter() {
  if (count_ == 0) values_[count_++] = -1;
  if (count_ < kMaxParameters) {
    values_[count_++] = -1;
  } else {
    dropping_ = true;
  }
}

namespace {

using State = AnsiParser::State;

enum class Action : uint8_t {
  kNone,
  kPrint,
  kExecute,
  kClear,
  kParameter,
  kMarker,
  kIntermediate,
  kDispatch,
};

using Transition = ByteTransition<Action, State>;

// In every state: control bytes act at once, ESC starts a new sequence, a byte above 127 ends
// a broken sequence and shows as a glyph.
constexpr Transition kGround[] = {
    {0x20, 0x7f, Action::kPrint, State::kGround},   {0x80, 0xff, Action::kPrint, State::kGround},
    {0x00, 0x1a, Action::kExecute, State::kGround}, {0x1b, 0x1b, Action::kClear, State::kEscape},
    {0x1c, 0x1f, Action::kExecute, State::kGround},
};

// ANSI.SYS knows only ESC "["; any other escape sequence (ESC, intermediates 0x20-0x2F, a
// final byte) is swallowed whole.
constexpr Transition kEscape[] = {
    {0x5b, 0x5b, Action::kNone, State::kCsiEntry},
    {0x20, 0x2f, Action::kNone, State::kEscapeIntermediate},
    {0x30, 0x5a, Action::kNone, State::kGround},
    {0x5c, 0x7e, Action::kNone, State::kGround},
    {0x7f, 0x7f, Action::kNone, State::kEscape},
    {0x80, 0xff, Action::kPrint, State::kGround},
    {0x00, 0x1a, Action::kExecute, State::kEscape},
    {0x1b, 0x1b, Action::kClear, State::kEscape},
    {0x1c, 0x1f, Action::kExecute, State::kEscape},
};

constexpr Transition kEscapeIntermediate[] = {
    {0x20, 0x2f, Action::kNone, State::kEscapeIntermediate},
    {0x30, 0x7e, Action::kNone, State::kGround},
    {0x7f, 0x7f, Action::kNone, State::kEscapeIntermediate},
    {0x80, 0xff, Action::kPrint, State::kGround},
    {0x00, 0x1a, Action::kExecute, State::kEscapeIntermediate},
    {0x1b, 0x1b, Action::kClear, State::kEscape},
    {0x1c, 0x1f, Action::kExecute, State::kEscapeIntermediate},
};

constexpr Transition kCsiEntry[] = {
    {0x30, 0x39, Action::kParameter, State::kCsiParameter},
    {0x3b, 0x3b, Action::kParameter, State::kCsiParameter},
    {0x40, 0x7e, Action::kDispatch, State::kGround},
    {0x3c, 0x3f, Action::kMarker, State::kCsiParameter},
    {0x3a, 0x3a, Action::kNone, State::kCsiIgnore},
    {0x20, 0x2f, Action::kIntermediate, State::kCsiIntermediate},
    {0x7f, 0x7f, Action::kNone, State::kCsiEntry},
    {0x80, 0xff, Action::kPrint, State::kGround},
    {0x00, 0x1a, Action::kExecute, State::kCsiEntry},
    {0x1b, 0x1b, Action::kClear, State::kEscape},
    {0x1c, 0x1f, Action::kExecute, State::kCsiEntry},
};

constexpr Transition kCsiParameter[] = {
    {0x30, 0x39, Action::kParameter, State::kCsiParameter},
    {0x3b, 0x3b, Action::kParameter, State::kCsiParameter},
    {0x40, 0x7e, Action::kDispatch, State::kGround},
    {0x3a, 0x3a, Action::kNone, State::kCsiIgnore},
    {0x3c, 0x3f, Action::kNone, State::kCsiIgnore},
    {0x20, 0x2f, Action::kIntermediate, State::kCsiIntermediate},
    {0x7f, 0x7f, Action::kNone, State::kCsiParameter},
    {0x80, 0xff, Action::kPrint, State::kGround},
    {0x00, 0x1a, Action::kExecute, State::kCsiParameter},
    {0x1b, 0x1b, Action::kClear, State::kEscape},
    {0x1c, 0x1f, Action::kExecute, State::kCsiParameter},
};

constexpr Transition kCsiIntermediate[] = {
    {0x20, 0x2f, Action::kIntermediate, State::kCsiIntermediate},
    {0x40, 0x7e, Action::kDispatch, State::kGround},
    {0x30, 0x3f, Action::kNone, State::kCsiIgnore},
    {0x7f, 0x7f, Action::kNone, State::kCsiIntermediate},
    {0x80, 0xff, Action::kPrint, State::kGround},
    {0x00, 0x1a, Action::kExecute, State::kCsiIntermediate},
    {0x1b, 0x1b, Action::kClear, State::kEscape},
    {0x1c, 0x1f, Action::kExecute, State::kCsiIntermediate},
};

// A malformed sequence: everything up to its final byte is dropped.
constexpr Transition kCsiIgnore[] = {
    {0x20, 0x3f, Action::kNone, State::kCsiIgnore},    {0x40, 0x7e, Action::kNone, State::kGround},
    {0x7f, 0x7f, Action::kNone, State::kCsiIgnore},    {0x80, 0xff, Action::kPrint, State::kGround},
    {0x00, 0x1a, Action::kExecute, State::kCsiIgnore}, {0x1b, 0x1b, Action::kClear, State::kEscape},
    {0x1c, 0x1f, Action::kExecute, State::kCsiIgnore},
};

// In the order of AnsiParser::State.
constexpr std::span<const Transition> kTables[] = {
    kGround, kEscape, kEscapeIntermediate, kCsiEntry, kCsiParameter, kCsiIntermediate, kCsiIgnore,
};
static_assert(std::size(kTables) == static_cast<size_t>(State::kCsiIgnore) + 1);
static_assert(CoversEveryByteOnce(kTables), "each state must handle every byte exactly once");

// The tables unrolled into one step per state and byte.
constexpr auto kSteps = UnrollByteTables(kTables);

// The bytes that the ground state prints.
bool IsGlyph(uint8_t byte) { return byte >= 0x20; }

bool IsParameterByte(uint8_t byte) { return (byte >= '0' && byte <= '9') || byte == ';'; }

constexpr uint8_t kEsc = 0x1b;

}  // namespace

size_t CsiSequence::TakePlainParameters(const uint8_t* data, size_t size) {
  Clear();
  if (size == 0 || !IsParameterByte(data[0])) return 0;
  int value = -1;
  size_t i = 0;
  for (; i < size; ++i) {
    const unsigned digit = data[i] - unsigned{'0'};
    if (digit <= 9) {
      value = std::min((value < 0 ? 0 : value) * 10 + static_cast<int>(digit), kMaxParameterValue);
    } else if (data[i] == ';' && count_ + 1 < kMaxParameters) {
      values_[count_++] = value;
      value = -1;
    } else {
      break;
    }
  }
  values_[count_++] = value;
  return i;
}

size_t AnsiParser::TakePlainCsi(const uint8_t* data, size_t size, AnsiSink& sink) {
  if (size < 3 || data[1] != '[') return 0;
  const size_t end = 2 + sequence_.TakePlainParameters(data + 2, size - 2);
  if (end == size || data[end] < 0x40 || data[end] > 0x7e) return 0;
  sequence_.finalByte = data[end];
  sink.CsiDispatch(sequence_);
  return end + 1;
}

void AnsiParser::Feed(std::string_view bytes, AnsiSink& sink) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t byte = data[i];
    // Text between sequences goes to the sink a run at a time.
    if (state_ == State::kGround && IsGlyph(byte)) {
      size_t end = i + 1;
      while (end < bytes.size() && IsGlyph(data[end])) ++end;
      sink.PrintRun(data + i, end - i);
      i = end - 1;
      continue;
    }
    if (state_ == State::kGround && byte == kEsc) {
      if (size_t taken = TakePlainCsi(data + i, bytes.size() - i, sink)) {
        i += taken - 1;
        continue;
      }
    }
    // Digits and separators of a control sequence, the bulk of a colour change, taken in one
    // loop: in both states the table adds them to the parameters and moves to kCsiParameter.
    if ((state_ == State::kCsiEntry || state_ == State::kCsiParameter) && IsParameterByte(byte)) {
      size_t end = i;
      for (; end < bytes.size() && IsParameterByte(data[end]); ++end) {
        if (data[end] == ';') {
          sequence_.NextParameter();
        } else {
          sequence_.AddDigit(data[end]);
        }
      }
      state_ = State::kCsiParameter;
      i = end - 1;
      continue;
    }
    const auto& row = kSteps[static_cast<size_t>(state_)][byte];
    switch (row.action) {
      case Action::kNone:
        break;
      case Action::kPrint:
        sink.Print(byte);
        break;
      case Action::kExecute:
        sink.Execute(byte);
        break;
      case Action::kClear:
        sequence_.Clear();
        break;
      case Action::kParameter:
        if (byte == ';') {
          sequence_.NextParameter();
        } else {
          sequence_.AddDigit(byte);
        }
        break;
      case Action::kMarker:
        sequence_.privateMarker = byte;
        break;
      case Action::kIntermediate:
        sequence_.intermediate = byte;
        break;
      case Action::kDispatch:
        sequence_.finalByte = byte;
        sink.CsiDispatch(sequence_);
        break;
    }
    state_ = row.next;
  }
}

void AnsiParser::Reset() {
  state_ = State::kGround;
  sequence_.Clear();
}

}  // namespace platform
