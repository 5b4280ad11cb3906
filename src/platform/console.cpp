#include "platform/console.h"

#include <string.h>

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

// Select graphic rendition (m) with what it remembers between sequences.
struct Rendition {
  bool reversed = false;
  uint8_t lastAttribute = kDefaultAttribute;

  // The attribute after the sequence, from the current one.
  uint8_t Select(uint8_t attribute, const CsiSequence& sequence) {
    // Reverse video is remembered only for the attribute this device set last: when someone
    // else changed the colour since, it starts from plain video again.
    if (attribute != lastAttribute) reversed = false;
    const size_t count = std::max<size_t>(sequence.ParameterCount(), 1);
    for (size_t i = 0; i < count; ++i) attribute = Apply(attribute, sequence.Parameter(i, 0, 0));
    lastAttribute = attribute;
    return attribute;
  }

  // 8 (concealed) is not shown differently.
  uint8_t Apply(uint8_t attribute, int code) {
    if (code == 0) {
      reversed = false;
      return kDefaultAttribute;
    }
    if (code == 1) return attribute | kBright;
    if (code == 22) return attribute & ~kBright;
    if (code == 5) return attribute | kBlink;
    if (code == 25) return attribute & ~kBlink;
    if (code == 7 && !reversed) {
      reversed = true;
      return SwapColours(attribute);
    }
    if (code == 27 && reversed) {
      reversed = false;
      return SwapColours(attribute);
    }
    // While reversed, the foreground colour lives in the background bits and back.
    if (code >= 30 && code <= 37) return SetColour(attribute, kPcColour[code - 30], reversed);
    if (code >= 40 && code <= 47) return SetColour(attribute, kPcColour[code - 40], !reversed);
    return attribute;
  }

  static uint8_t SetColour(uint8_t attribute, uint8_t colour, bool background) {
    if (background) return static_cast<uint8_t>((attribute & ~kBackgroundColour) | (colour << 4));
    return static_cast<uint8_t>((attribute & ~kForegroundColour) | colour);
  }
};

// What the device carries from one write to the next.
struct DeviceState {
  AnsiParser parser;
  int savedRow = 1;
  int savedColumn = 1;
  Rendition rendition;
};

// The ANSI.SYS subset: cursor position (H, f), movement (A-D), save and restore (s, u),
// graphic rendition (m), erase display (J) and erase line (K). Everything else is swallowed.
class ConsoleDevice final : public AnsiSink {
 public:
  void Write(std::string_view bytes) { state_.parser.Feed(bytes, *this); }
  DeviceState& State() { return state_; }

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
    screen.SetAttribute(state_.rendition.Select(screen.Attribute(), sequence));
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

  DeviceState state_;
};

// Output written to the console and not drawn yet, with the changes that others made to the
// screen meanwhile, each in its place. It is drawn when someone looks at the screen (the
// sysop's terminal, a shadow, a saved screen, a local backspace), so that a block which
// nobody watches costs no interpreting until someone does. Small writes are gathered in one
// piece; a large block handed over is kept as it came, without a copy.
class HeldBack final : public TextScreen::HeldOutput {
 public:
  void Hold(std::string_view bytes);
  void Hold(std::string&& bytes);
  void Apply() override;
  void Keep(const TextScreen::Change& change) override;
  ConsoleDevice& Device() { return device_; }

 private:
  struct Placed {
    size_t at;  // the change came before this byte
    TextScreen::Change change;
  };

  // Past this much the output is drawn, so that what is held stays bounded.
  static constexpr size_t kMostBytes = 4u << 20;
  static constexpr size_t kMostChanges = 1u << 16;
  static constexpr size_t kKeptRoom = 64u << 10;
  static constexpr size_t kSmallestTakenOver = 4u << 10;

  void Held(size_t count);
  // The first piece, which gathers small writes, keeps its room unless it grew large.
  void GiveBackRoom();

  std::vector<std::string> pieces_;
  bool gathering_ = false;  // the last piece takes the next small write
  size_t size_ = 0;         // bytes in all pieces
  std::vector<Placed> changes_;
  ConsoleDevice device_;  // as it was where the held output begins
};

void HeldBack::Hold(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!gathering_) {
    if (pieces_.empty() || !pieces_.back().empty()) pieces_.emplace_back();
    gathering_ = true;
  }
  std::string& piece = pieces_.back();
  // The piece grows eight times over at once: its pages are taken only as they are written,
  // and a large block that comes in pieces is moved seldom.
  const size_t needed = piece.size() + bytes.size();
  if (needed > piece.capacity()) piece.reserve(std::max(needed, 8 * piece.capacity()));
  piece.append(bytes);
  Held(bytes.size());
}

void HeldBack::Hold(std::string&& bytes) {
  if (bytes.size() < kSmallestTakenOver) {
    Hold(std::string_view(bytes));
    return;
  }
  const size_t count = bytes.size();
  pieces_.push_back(std::move(bytes));
  gathering_ = false;
  Held(count);
}

void HeldBack::Held(size_t count) {
  size_ += count;
  Screen().SetHeldOutput(this);
  if (size_ > kMostBytes) Apply();
}

void HeldBack::Keep(const TextScreen::Change& change) {
  changes_.push_back({size_, change});
  if (changes_.size() > kMostChanges) Apply();
}

void HeldBack::Apply() {
  TextScreen& screen = Screen();
  screen.SetHeldOutput(nullptr);
  size_t start = 0;  // where the piece begins in the held output
  auto change = changes_.begin();
  for (const std::string& piece : pieces_) {
    const std::string_view bytes(piece);
    size_t at = 0;
    for (; change != changes_.end() && change->at <= start + bytes.size(); ++change) {
      device_.Write(bytes.substr(at, change->at - start - at));
      at = change->at - start;
      screen.Make(change->change);
    }
    device_.Write(bytes.substr(at));
    start += bytes.size();
  }
  for (; change != changes_.end(); ++change) screen.Make(change->change);
  changes_.clear();
  size_ = 0;
  GiveBackRoom();
}

void HeldBack::GiveBackRoom() {
  if (!pieces_.empty()) {
    pieces_.resize(1);
    pieces_.front().clear();
    if (pieces_.front().capacity() > kKeptRoom) pieces_.front().shrink_to_fit();
  }
  gathering_ = false;
}

HeldBack& Held() {
  static HeldBack held;
  return held;
}

}  // namespace

void ConsoleWrite(std::string_view bytes) { Held().Hold(bytes); }

void ConsoleWriteOwned(std::string bytes) { Held().Hold(std::move(bytes)); }

void ConsoleReset() {
  Held().Apply();
  Held().Device().State() = DeviceState{};
}

}  // namespace platform
