#include "platform/key_decoder.h"

#include <ncurses.h>

#include <algorithm>
#include <string_view>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace platform {

namespace {

using namespace scan;

constexpr char kEnter = key::kEnter;
constexpr char kBackspace = key::kBackspace;
constexpr char32_t kEscape = key::kEscape;
constexpr int kMaxParameter = 9999;
constexpr int kMaxSequenceLength = 32;

bool IsFinal(char32_t c) { return c >= 0x40 && c <= 0x7E; }

int FunctionKeyScanCode(int number) {
  if (number >= 1 && number <= 10) return kF1 + number - 1;
  if (number == 11) return kF11;
  if (number == 12) return kF12;
  return 0;
}

// ESC "[" n "~": the editing and function keys of VT220-style terminals.
int TildeKeyScanCode(int code) {
  switch (code) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPageUp;
    case 6:
      return kPageDown;
  }
  if (code >= 11 && code <= 15) return kF1 + code - 11;
  if (code >= 17 && code <= 21) return kF1 + 5 + code - 17;
  if (code == 23) return kF11;
  if (code == 24) return kF12;
  return 0;
}

// The final byte shared by ESC "[" and ESC "O" forms of the cursor and F1-F4 keys.
int CursorKeyScanCode(char32_t final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'E':
      return kCentre;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kF1 + static_cast<int>(final - 'P');
  }
  return 0;
}

int CursesKeyScanCode(int keyCode) {
  for (int n = 1; n <= 12; ++n) {
    if (keyCode == KEY_F(n)) return FunctionKeyScanCode(n);
  }
  switch (keyCode) {
    case KEY_UP:
      return kUp;
    case KEY_DOWN:
      return kDown;
    case KEY_LEFT:
      return kLeft;
    case KEY_RIGHT:
      return kRight;
    case KEY_HOME:
    case KEY_A1:
      return kHome;
    case KEY_END:
    case KEY_C1:
      return kEnd;
    case KEY_PPAGE:
    case KEY_A3:
      return kPageUp;
    case KEY_NPAGE:
    case KEY_C3:
      return kPageDown;
    case KEY_B2:
      return kCentre;
    case KEY_IC:
      return kInsert;
    case KEY_DC:
      return kDelete;
    case KEY_BTAB:
      return kShiftTab;
  }
  return 0;
}

}  // namespace

void KeyDecoder::FeedCharacter(char32_t character, TimePoint now) {
  if (state_ != State::kIdle && now - pendingSince_ >= kEscapeDelay) FlushPending();
  pendingSince_ = now;
  switch (state_) {
    case State::kIdle:
      Plain(character);
      break;
    case State::kEscape:
      AfterEscape(character);
      break;
    case State::kCsi:
    case State::kIgnoreToFinal:
      CsiCharacter(character);
      break;
    case State::kLinuxFunction:
      state_ = State::kIdle;
      if (character >= 'A' && character <= 'E') EmitScanCode(kF1 + (character - 'A'));
      break;
    case State::kSs3:
      Ss3Final(character);
      break;
  }
}

void KeyDecoder::FeedKeyCode(int keyCode) {
  FlushPending();
  if (keyCode == KEY_ENTER) {
    Emit(std::string(1, kEnter));
  } else if (keyCode == KEY_BACKSPACE) {
    Emit(std::string(1, kBackspace));
  } else if (int scanCode = CursesKeyScanCode(keyCode); scanCode != 0) {
    EmitScanCode(static_cast<uint8_t>(scanCode));
  }
}

std::string KeyDecoder::NextKey(TimePoint now) {
  if (state_ != State::kIdle && now - pendingSince_ >= kEscapeDelay) FlushPending();
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<KeyDecoder::TimePoint> KeyDecoder::HeldUntil() const {
  if (state_ == State::kIdle) return std::nullopt;
  return pendingSince_ + kEscapeDelay;
}

void KeyDecoder::Reset() {
  state_ = State::kIdle;
  keys_.clear();
}

void KeyDecoder::Emit(std::string key) {
  if (keys_.size() < kBufferedKeys) keys_.push_back(std::move(key));
}

void KeyDecoder::EmitScanCode(uint8_t scanCode) {
  Emit(std::string{'\0', static_cast<char>(scanCode)});
}

void KeyDecoder::Plain(char32_t character) {
  if (character == kEscape) {
    state_ = State::kEscape;
  } else if (character == '\r' || character == '\n') {
    Emit(std::string(1, kEnter));
  } else if (character == 127 || character == 8) {
    Emit(std::string(1, kBackspace));
  } else if (character == 0) {
    EmitScanCode(kCtrlAt);
  } else if (character < 128) {
    Emit(std::string(1, static_cast<char>(character)));
  } else if (auto code = UnicodeToCp437(character)) {
    Emit(std::string(1, static_cast<char>(*code)));
  }
}

// ESC and a letter or digit at once is that key with ALT, as terminals send ALT keys.
void KeyDecoder::AfterEscape(char32_t character) {
  state_ = State::kIdle;
  if (character == '[') {
    state_ = State::kCsi;
    parameters_[0] = parameters_[1] = 0;
    parameterIndex_ = 0;
    sequenceLength_ = 0;
    privateMarker_ = false;
  } else if (character == 'O') {
    state_ = State::kSs3;
  } else if (character >= 'a' && character <= 'z') {
    EmitScanCode(kAltLetter[character - 'a']);
  } else if (character >= 'A' && character <= 'Z') {
    EmitScanCode(kAltLetter[character - 'A']);
  } else if (character >= '1' && character <= '9') {
    EmitScanCode(static_cast<uint8_t>(kAlt1 + (character - '1')));
  } else if (character == '0') {
    EmitScanCode(kAlt1 + 9);
  } else {
    Emit(std::string(1, static_cast<char>(kEscape)));
    Plain(character);
  }
}

void KeyDecoder::CsiCharacter(char32_t character) {
  if (state_ == State::kCsi && sequenceLength_ == 0 && character == '[') {
    state_ = State::kLinuxFunction;
    return;
  }
  if (IsFinal(character)) {
    if (state_ == State::kCsi) CsiFinal(character);
    state_ = State::kIdle;
    return;
  }
  if (character < 0x20 || character > 0x7E) {  // not part of a sequence: a key of its own
    state_ = State::kIdle;
    Plain(character);
    return;
  }
  if (sequenceLength_ == 0 && character >= '<' && character <= '?') privateMarker_ = true;
  if (++sequenceLength_ > kMaxSequenceLength) state_ = State::kIgnoreToFinal;
  if (character >= '0' && character <= '9' && parameterIndex_ < 2) {
    int& value = parameters_[parameterIndex_];
    value = std::min(value * 10 + static_cast<int>(character - '0'), kMaxParameter);
  } else if (character == ';') {
    ++parameterIndex_;
  }
}

// Modifiers (the second parameter, as in ESC "[1;5A" for CTRL and cursor up) are dropped:
// the key comes out as the plain key. A terminal's reports are no keys: those with a private
// marker (device attributes ESC "[?64;1c") and cursor positions (ESC "[12;40R"; a modified F3
// is ESC "[1;" modifier "R", so a row of 1 is taken for the key).
void KeyDecoder::CsiFinal(char32_t final) {
  if (privateMarker_ || (final == 'R' && parameterIndex_ > 0 && parameters_[0] != 1)) return;
  int scanCode = final == '~' ? TildeKeyScanCode(parameters_[0]) : CursorKeyScanCode(final);
  if (final == 'Z') scanCode = kShiftTab;
  if (scanCode != 0) EmitScanCode(static_cast<uint8_t>(scanCode));
}

// ESC "O": cursor and F1-F4 keys, and the numeric keypad in application mode.
void KeyDecoder::Ss3Final(char32_t final) {
  state_ = State::kIdle;
  static constexpr std::string_view kKeypad = "pqrstuvwxyjkmno";
  static constexpr std::string_view kKeypadKeys = "0123456789*+-./";
  if (int scanCode = CursorKeyScanCode(final); scanCode != 0) {
    EmitScanCode(static_cast<uint8_t>(scanCode));
  } else if (final == 'M') {
    Emit(std::string(1, kEnter));
  } else if (final < 128 && kKeypad.find(static_cast<char>(final)) != std::string_view::npos) {
    Emit(std::string(1, kKeypadKeys[kKeypad.find(static_cast<char>(final))]));
  } else {
    EmitScanCode(AltLetter('O'));
    Plain(final);
  }
}

// A sequence cut short: ESC alone is the ESC key, ESC "O" is ALT-O, ESC "[" ALT-[; the rest
// of a broken sequence is dropped.
void KeyDecoder::FlushPending() {
  const State state = state_;
  state_ = State::kIdle;
  if (state == State::kEscape) {
    Emit(std::string(1, static_cast<char>(kEscape)));
  } else if (state == State::kSs3) {
    EmitScanCode(AltLetter('O'));
  } else if (state == State::kCsi && sequenceLength_ == 0) {
    EmitScanCode(kAltLeftBracket);
  }
}

}  // namespace platform
