// Text dumps of a part of a TextScreen, for whole-screen expectations that read at a glance:
// one line per row, "NN|characters|attribute high nibbles|attribute low nibbles|". The high
// nibble is blink and background (8-F: blinking), the low nibble the foreground.
#pragma once

#include <cstdio>
#include <string>

#include "platform/text_screen.h"

namespace test_support {

inline std::string DumpScreen(const platform::TextScreen& screen, int top, int bottom, int left,
                              int right) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string dump;
  for (int row = top; row <= bottom; ++row) {
    std::string characters, high, low;
    for (int column = left; column <= right; ++column) {
      const platform::Cell cell = screen.At(row, column);
      characters +=
          cell.character >= 32 && cell.character < 127 ? static_cast<char>(cell.character) : '?';
      high += kHex[cell.attribute >> 4];
      low += kHex[cell.attribute & 15];
    }
    char number[8];
    std::snprintf(number, sizeof number, "%02d|", row);
    dump += number + characters + "|" + high + "|" + low + "|\n";
  }
  return dump;
}

// Characters only, rows top-bottom, trailing blanks dropped.
inline std::string DumpText(const platform::TextScreen& screen, int top, int bottom) {
  std::string dump;
  for (int row = top; row <= bottom; ++row) {
    std::string line;
    for (int column = 1; column <= platform::TextScreen::kColumns; ++column) {
      const uint8_t c = screen.At(row, column).character;
      line += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    line.erase(line.find_last_not_of(' ') + 1);
    char number[8];
    std::snprintf(number, sizeof number, "%02d|", row);
    dump += number + line + "\n";
  }
  return dump;
}

}  // namespace test_support
