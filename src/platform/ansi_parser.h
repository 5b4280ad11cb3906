// A parser of the ANSI escape sequences that a console device meets: it splits a byte stream
// into printable glyphs, control bytes and control sequences (ESC "[" parameters final byte)
// and reports them to a sink. It knows nothing of screens; it keeps its state between calls,
// so a sequence may arrive split across any number of calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// One control sequence as received: ESC "[" [private marker] parameters [intermediate] final.
class CsiSequence {
 public:
  static constexpr size_t kMaxParameters = 16;
  static constexpr int kMaxParameterValue = 9999;

  uint8_t finalByte = 0;
  uint8_t privateMarker = 0;  // one of "<=>?" right after the "[", or 0
  uint8_t intermediate = 0;   // the last of the bytes 0x20-0x2F before the final byte, or 0

  // The parameter at index (0-based): defaultValue when it is absent or empty, otherwise at
  // least minimum.
  int Parameter(size_t index, int minimum, int defaultValue) const {
    if (index >= count_ || values_[index] < 0) return defaultValue;
    return values_[index] > minimum ? values_[index] : minimum;
  }
  size_t ParameterCount() const { return count_; }

  void Clear();
  // Clears the sequence and takes the parameters from a run of digits and ";" at the start of
  // data, as many as fit: the bytes taken (0 when data starts with neither).
  size_t TakePlainParameters(const uint8_t* data, size_t size);
  void AddDigit(uint8_t digit);
  void NextParameter();

 private:
  std::array<int, kMaxParameters> values_{};  // -1: empty
  size_t count_ = 0;
  bool dropping_ = false;  // more parameters than kept: the rest are ignored
};

class AnsiSink {
 public:
  virtual ~AnsiSink() = default;
  // A glyph: 32-126 and 127-255 (code page 437).
  virtual void Print(uint8_t glyph) = 0;
  // A run of glyphs, as Print of each in turn.
  virtual void PrintRun(const uint8_t* glyphs, size_t count) {
    for (size_t i = 0; i < count; ++i) Print(glyphs[i]);
  }
  // A control byte 0-31 other than ESC.
  virtual void Execute(uint8_t control) = 0;
  virtual void CsiDispatch(const CsiSequence& sequence) = 0;
};

class AnsiParser {
 public:
  void Feed(std::string_view bytes, AnsiSink& sink);
  // Forgets a half-received sequence.
  void Reset();
  // True between sequences.
  bool InText() const { return state_ == State::kGround; }

  enum class State : uint8_t {
    kGround,
    kEscape,
    kEscapeIntermediate,
    kCsiEntry,
    kCsiParameter,
    kCsiIntermediate,
    kCsiIgnore,
  };

 private:
  // At an ESC in the ground state: a control sequence of only digits and ";" before its final
  // byte (most of them are colour changes), dispatched at once when bytes holds all of it. The
  // bytes taken, or 0 to leave it to the state machine.
  size_t TakePlainCsi(const uint8_t* data, size_t size, AnsiSink& sink);

  State state_ = State::kGround;
  CsiSequence sequence_;
};

}  // namespace platform
