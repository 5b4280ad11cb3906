// Turns what the sysop's terminal sends into the keys of a PC keyboard: plain characters,
// ENTER 13, backspace 8, ESC 27, and a zero byte plus the PC scan code for function, cursor,
// editing and ALT keys. It takes the terminal library's key codes and also the raw escape
// sequences of keys that the library did not recognise, which may arrive split across reads:
// an ESC waits kEscapeDelay for a following byte before it counts as the ESC key.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace platform {

class KeyDecoder {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::milliseconds kEscapeDelay{25};
  static constexpr size_t kBufferedKeys = 32;  // further keys are dropped until some are read

  // A character as read from the terminal (Unicode; ASCII for the control keys).
  void FeedCharacter(char32_t character, TimePoint now);
  // A key code of the terminal library (KEY_UP, KEY_F(1), ...).
  void FeedKeyCode(int keyCode);
  // The next PC key, or empty. A lone ESC comes out once kEscapeDelay has passed.
  std::string NextKey(TimePoint now);
  // While the start of a sequence is held: when it will count as keys of its own.
  std::optional<TimePoint> HeldUntil() const;
  // True while keys, or the start of a sequence, wait to be taken.
  bool Holds() const { return !keys_.empty() || state_ != State::kIdle; }
  void Reset();

 private:
  enum class State : uint8_t { kIdle, kEscape, kCsi, kLinuxFunction, kSs3, kIgnoreToFinal };

  void Emit(std::string key);
  void EmitScanCode(uint8_t scanCode);
  void Plain(char32_t character);
  void AfterEscape(char32_t character);
  void CsiCharacter(char32_t character);
  void CsiFinal(char32_t final);
  void Ss3Final(char32_t final);
  void FlushPending();

  State state_ = State::kIdle;
  TimePoint pendingSince_{};
  int parameters_[2] = {0, 0};
  int parameterIndex_ = 0;
  int sequenceLength_ = 0;
  bool privateMarker_ = false;  // the sequence began with one of "<=>?": a terminal's report
  std::deque<std::string> keys_;
};

}  // namespace platform
