// The keys of the PC keyboard, one set for the key decoder, the input loop and the sysop keys:
// the scan codes that follow a zero byte for the function, cursor, editing and ALT keys, and
// the key codes the door tests (a key's first byte plus its second byte x 256).
#pragma once

#include <cstdint>

namespace platform {

namespace scan {

inline constexpr uint8_t kCtrlAt = 0x03;
inline constexpr uint8_t kShiftTab = 0x0F;
inline constexpr uint8_t kF1 = 0x3B;  // F1 to F10 follow in order
inline constexpr uint8_t kF11 = 0x85;
inline constexpr uint8_t kF12 = 0x86;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPageUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kCentre = 0x4C;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPageDown = 0x51;
inline constexpr uint8_t kInsert = 0x52;
inline constexpr uint8_t kDelete = 0x53;
inline constexpr uint8_t kAlt1 = 0x78;  // ALT-1 to ALT-9 follow in order, ALT-0 after them
inline constexpr uint8_t kAltLeftBracket = 0x1A;
// ALT with the letters A-Z.
inline constexpr uint8_t kAltLetter[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

constexpr uint8_t FunctionKey(int number) { return static_cast<uint8_t>(kF1 + number - 1); }
constexpr uint8_t AltLetter(char letter) { return kAltLetter[letter - 'A']; }

}  // namespace scan

namespace key {

inline constexpr int16_t kBackspace = 8;
inline constexpr int16_t kEnter = 13;
inline constexpr int16_t kEscape = 27;

// The key code of a zero byte followed by the scan code.
constexpr int16_t Extended(uint8_t scanCode) { return static_cast<int16_t>(scanCode << 8); }

inline constexpr int16_t kAltX = Extended(scan::AltLetter('X'));
inline constexpr int16_t kAltN = Extended(scan::AltLetter('N'));
inline constexpr int16_t kF3 = Extended(scan::FunctionKey(3));
inline constexpr int16_t kF4 = Extended(scan::FunctionKey(4));
inline constexpr int16_t kF5 = Extended(scan::FunctionKey(5));
inline constexpr int16_t kF7 = Extended(scan::FunctionKey(7));
inline constexpr int16_t kF8 = Extended(scan::FunctionKey(8));
inline constexpr int16_t kF9 = Extended(scan::FunctionKey(9));
inline constexpr int16_t kF10 = Extended(scan::FunctionKey(10));
inline constexpr int16_t kHome = Extended(scan::kHome);
inline constexpr int16_t kCursorUp = Extended(scan::kUp);
inline constexpr int16_t kPageUp = Extended(scan::kPageUp);
inline constexpr int16_t kCursorLeft = Extended(scan::kLeft);
inline constexpr int16_t kCursorRight = Extended(scan::kRight);
inline constexpr int16_t kCursorDown = Extended(scan::kDown);
inline constexpr int16_t kPageDown = Extended(scan::kPageDown);
inline constexpr int16_t kInsert = Extended(scan::kInsert);
inline constexpr int16_t kDelete = Extended(scan::kDelete);

static_assert(kAltX == 11520 && kF3 == 15616 && kF10 == 17408 && kDelete == 21248);

}  // namespace key

}  // namespace platform
