#include "platform/console.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

// What the device carries from one write to the next.
struct DeviceState {
  AnsiParser parser;
  int savedRow = 1;
  int savedColumn = 1;
  bool reversed = false;
  uint8_t lastAttribute = kDefaultAttribute;
};

// A clear of the whole screen: where it ended in the bytes written, and the state after it.
struct FullClear {
  size_t end;
  TextScreen::State screen;
  DeviceState device;
};

// The ANSI.SYS subset: cursor position (H, f), movement (A-D), save and restore (s, u),
// graphic rendition (m), erase display (J) and erase line (K). Everything else is swallowed.
class ConsoleDevice final : public AnsiSink {
 public:
  // tracking: the device of record, which notes each clear of the whole screen; a replay of
  // what was written into lagging cells does not.
  ConsoleDevice(const DeviceState& state, bool tracking) : state_(state), tracking_(tracking) {}

  void Write(std::string_view bytes) { state_.parser.Feed(bytes, *this); }
  const DeviceState& State() const { return state_; }
  void Reset() { state_ = DeviceState{}; }

  // The last clear of the whole screen in the bytes of the current Write, if any.
  std::optional<FullClear>& LastFullClear() { return fullClear_; }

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
        state_.savedRow = row;
        state_.savedColumn = column;
        break;
      case 'u':
        screen.SetCursor(state_.savedRow, state_.savedColumn);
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
    if (screen.Attribute() != state_.lastAttribute) state_.reversed = false;
    uint8_t attribute = screen.Attribute();
    const size_t count = std::max<size_t>(sequence.ParameterCount(), 1);
    for (size_t i = 0; i < count; ++i) {
      attribute = ApplyRendition(attribute, sequence.Parameter(i, 0, 0));
    }
    screen.SetAttribute(attribute);
    state_.lastAttribute = attribute;
  }

  // 8 (concealed) is not shown differently.
  uint8_t ApplyRendition(uint8_t attribute, int code) {
    if (code == 0) {
      state_.reversed = false;
      return kDefaultAttribute;
    }
    if (code == 1) return attribute | kBright;
    if (code == 22) return attribute & ~kBright;
    if (code == 5) return attribute | kBlink;
    if (code == 25) return attribute & ~kBlink;
    if (code == 7 && !state_.reversed) {
      state_.reversed = true;
      return SwapColours(attribute);
    }
    if (code == 27 && state_.reversed) {
      state_.reversed = false;
      return SwapColours(attribute);
    }
    // While reversed, the foreground colour lives in the background bits and back.
    if (code >= 30 && code <= 37)
      return SetColour(attribute, kPcColour[code - 30], state_.reversed);
    if (code >= 40 && code <= 47)
      return SetColour(attribute, kPcColour[code - 40], !state_.reversed);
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
      if (tracking_) {
        DeviceState after = state_;
        after.parser.Reset();  // the sequence is complete: the parser is back in text
        fullClear_ = FullClear{state_.parser.DispatchEnd(), screen.SaveState(), after};
      }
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

  DeviceState state_;
  bool tracking_;
  std::optional<FullClear> fullClear_;
};

// Written bytes whose cells are still to be drawn, each write with the state it started from.
struct Segment {
  TextScreen::State screen;
  DeviceState device;
  size_t begin;  // in Console::pending; the segment runs to the next one's begin
};

// The device of record follows every byte for the cursor, colour and the rest, which the
// door's own output depends on, but the cells are drawn only when someone looks at them (the
// sysop's terminal, a shadow, a saved screen): a block that nobody watches costs its parsing
// only, and what a later clear of the whole screen wipes out is never drawn at all.
struct Console {
  ConsoleDevice device{DeviceState{}, true};
  std::string pending;
  std::vector<Segment> segments;
};

// Past this much waiting output the cells are drawn, so that the bytes kept stay bounded.
constexpr size_t kMostPending = 4u << 20;

Console& TheConsole() {
  static Console console;
  return console;
}

void CatchUp(bool superseded) {
  Console& console = TheConsole();
  TextScreen& screen = Screen();
  screen.SetCatchUp(nullptr);
  if (!superseded) {
    const TextScreen::State now = screen.SaveState();
    const std::string_view pending(console.pending);
    for (size_t i = 0; i < console.segments.size(); ++i) {
      const Segment& segment = console.segments[i];
      const size_t end =
          i + 1 < console.segments.size() ? console.segments[i + 1].begin : pending.size();
      screen.RestoreState(segment.screen);
      ConsoleDevice replay(segment.device, false);
      replay.Write(pending.substr(segment.begin, end - segment.begin));
    }
    screen.RestoreState(now);
  }
  console.pending.clear();
  console.segments.clear();
}

}  // namespace

void ConsoleWrite(std::string_view bytes) {
  if (bytes.empty()) return;
  Console& console = TheConsole();
  TextScreen& screen = Screen();
  Segment segment{screen.SaveState(), console.device.State(), console.pending.size()};
  console.device.LastFullClear().reset();
  screen.SetTracking(true);
  console.device.Write(bytes);
  screen.SetTracking(false);
  if (auto& clear = console.device.LastFullClear()) {
    // The cells are blank now, as they would be after everything before.
    console.pending.clear();
    console.segments.clear();
    bytes.remove_prefix(clear->end);
    segment = Segment{clear->screen, clear->device, 0};
  }
  if (!bytes.empty()) {
    console.segments.push_back(segment);
    console.pending.append(bytes);
  }
  screen.SetCatchUp(console.segments.empty() ? nullptr : &CatchUp);
  if (console.pending.size() + console.segments.size() * sizeof(Segment) > kMostPending) {
    CatchUp(false);
  }
}

void ConsoleReset() { TheConsole().device.Reset(); }

}  // namespace platform
