#include "platform/console.h"

#include <algorithm>

#include "platform/ansi_parser.h"
#include "platform/text_screen.h"

namespace platform {

namespace {

constexpr uint8_t kTab = 9;
constexpr uint8_t kDefaultAttribute = 0x07;
constexpr uint8_t kForegroundColour = 0x07;
constexpr uint8_t kBright = 0x08;
constexpr uint8_t kBackgroundColour = 0x70;
constexpr uint8_t kBlink = 0x80;

// ANSI colour n (black, red, green, yellow, blue, magenta, cyan, white) as the PC numbers it.
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint8_t SwapColours(uint8_t attribute) {
  const uint8_t foreground = attribute & kForegroundColour;
  const uint8_t background = (attribute & kBackgroundColour) >> 4;
  return static_cast<uint8_t>((attribute & (kBright | kBlink)) | (foreground << 4) | background);
}

// The ANSI.SYS subset: cursor position (H, f), movement (A-D), save and restore (s, u),
// graphic rendition (m), erase display (J) and erase line (K). Everything else is swallowed.
class ConsoleDevice final : public AnsiSink {
 public:
  void Write(std::string_view bytes) { parser_.Feed(bytes, *this); }

  void Reset() {
    parser_.Reset();
    savedRow_ = 1;
    savedColumn_ = 1;
    reversed_ = false;
  }

  void Print(uint8_t glyph) override { Screen().WriteChar(glyph); }
  void PrintRun(const uint8_t* glyphs, size_t count) override {
    Screen().WriteGlyphs(glyphs, count);
  }

  void Execute(uint8_t control) override {
    if (control != kTab) {
      Screen().WriteChar(control);
      return;
    }
    // DOS expands a tab into blanks up to the next multiple of eight columns.
    do {
      Screen().WriteChar(' ');
    } while ((Screen().CursorColumn() - 1) % 8 != 0);
  }

  void CsiDispatch(const CsiSequence& sequence) override {
    if (sequence.privateMarker != 0 || sequence.intermediate != 0) return;
    // Colour changes come most often by far.
    if (sequence.finalByte == 'm') {
      SelectGraphicRendition(sequence);
      return;
    }
    TextScreen& screen = Screen();
    const int row = screen.CursorRow();
    const int column = screen.CursorColumn();
    const int count = sequence.Parameter(0, 1, 1);
    switch (sequence.finalByte) {
      case 'H':
      case 'f':
        screen.SetCursor(sequence.Parameter(0, 1, 1), sequence.Parameter(1, 1, 1));
        break;
      case 'A':
        screen.SetCursor(row - count, column);
        break;
      case 'B':
        screen.SetCursor(row + count, column);
        break;
      case 'C':
        screen.SetCursor(row, column + count);
        break;
      case 'D':
        screen.SetCursor(row, column - count);
        break;
      case 's':
        savedRow_ = row;
        savedColumn_ = column;
        break;
      case 'u':
        screen.SetCursor(savedRow_, savedColumn_);
        break;
      case 'J':
        EraseDisplay(sequence.Parameter(0, 0, 0));
        break;
      case 'K':
        EraseLine(sequence.Parameter(0, 0, 0));
        break;
    }
  }

 private:
  void SelectGraphicRendition(const CsiSequence& sequence) {
    TextScreen& screen = Screen();
    // Reverse video is remembered only for the attribute this device set last: when someone
    // else changed the colour since, it starts from plain video again.
    if (screen.Attribute() != lastAttribute_) reversed_ = false;
    uint8_t attribute = screen.Attribute();
    const size_t count = std::max<size_t>(sequence.ParameterCount(), 1);
    for (size_t i = 0; i < count; ++i) {
      attribute = ApplyRendition(attribute, sequence.Parameter(i, 0, 0));
    }
    screen.SetAttribute(attribute);
    lastAttribute_ = attribute;
  }

  // 8 (concealed) is not shown differently.
  uint8_t ApplyRendition(uint8_t attribute, int code) {
    if (code == 0) {
      reversed_ = false;
      return kDefaultAttribute;
    }
    if (code == 1) return attribute | kBright;
    if (code == 22) return attribute & ~kBright;
    if (code == 5) return attribute | kBlink;
    if (code == 25) return attribute & ~kBlink;
    if (code == 7 && !reversed_) {
      reversed_ = true;
      return SwapColours(attribute);
    }
    if (code == 27 && reversed_) {
      reversed_ = false;
      return SwapColours(attribute);
    }
    // While reversed, the foreground colour lives in the background bits and back.
    if (code >= 30 && code <= 37) return SetColour(attribute, kPcColour[code - 30], reversed_);
    if (code >= 40 && code <= 47) return SetColour(attribute, kPcColour[code - 40], !reversed_);
    return attribute;
  }

  static uint8_t SetColour(uint8_t attribute, uint8_t colour, bool background) {
    if (background) return static_cast<uint8_t>((attribute & ~kBackgroundColour) | (colour << 4));
    return static_cast<uint8_t>((attribute & ~kForegroundColour) | colour);
  }

  // 0: from the cursor to the end of the screen; 1: from the start to the cursor; 2: all of
  // it, and the cursor goes home (all 25 rows, whatever the scroll window).
  void EraseDisplay(int mode) {
    TextScreen& screen = Screen();
    const int row = screen.CursorRow();
    const uint8_t attribute = screen.Attribute();
    if (mode == 0) {
      EraseLine(0);
      screen.ClearRows(row + 1, TextScreen::kRows, attribute);
    } else if (mode == 1) {
      screen.ClearRows(1, row - 1, attribute);
      EraseLine(1);
    } else if (mode == 2) {
      screen.ClearRows(1, TextScreen::kRows, attribute);
      screen.SetCursor(1, 1);
    }
  }

  // 0: from the cursor to the end of the line; 1: from the start of the line to the cursor;
  // 2: the whole line. The cursor stays.
  void EraseLine(int mode) {
    TextScreen& screen = Screen();
    const int row = screen.CursorRow();
    const int column = screen.CursorColumn();
    int first = column;
    int last = TextScreen::kColumns;
    if (mode == 1) {
      first = 1;
      last = column;
    } else if (mode == 2) {
      first = 1;
    } else if (mode != 0) {
      return;
    }
    const Cell blank{' ', screen.Attribute()};
    for (int c = first; c <= last; ++c) screen.Put(row, c, blank);
  }

  AnsiParser parser_;
  int savedRow_ = 1;
  int savedColumn_ = 1;
  bool reversed_ = false;
  uint8_t lastAttribute_ = kDefaultAttribute;
};

ConsoleDevice& Device() {
  static ConsoleDevice device;
  return device;
}

}  // namespace

void ConsoleWrite(std::string_view bytes) { Device().Write(bytes); }

void ConsoleReset() { Device().Reset(); }

}  // namespace platform
