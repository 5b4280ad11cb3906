// The PC text screen in memory: 80 x 25 cells of a code-page-437 character and an attribute
// byte (bits 0-3 foreground, 4-6 background, 7 blink), a cursor, a scroll window and the
// current colour. Rows and columns are 1-based, as the BIOS and ANSI.SYS count them.
//
// Output may be held back for the screen (the console device's, see console.h): while it is,
// every operation that looks at the screen draws it first, and the changes made here meanwhile
// are kept in their place in it, so that the screen always reads as if everything had been
// drawn at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // Everything but the cells.
  struct State {
    int cursorRow = 1;
    int cursorColumn = 1;
    // A glyph in the last column leaves the cursor there; the next glyph wraps first, as the
    // callers' terminals do, so that filling row 23 up to column 80 does not scroll.
    bool wrapPending = false;
    bool cursorVisible = true;
    int windowTop = 1;
    int windowBottom = kRows;
    uint8_t attribute = 0x07;
    int bells = 0;
    bool operator==(const State&) const = default;
  };

  // One of the changes below, as it is kept while output is held back.
  struct Change {
    enum class Kind : uint8_t { kCursor, kCursorVisible, kWindow, kAttribute, kBell, kPut, kClear };
    Kind kind;
    int16_t first = 0;   // row, top row; 1 for a visible cursor
    int16_t second = 0;  // column, bottom row
    Cell cell{};         // the cell put; the attribute set or cleared with
  };

  // Holds output back for the screen: Apply() draws it (and makes the changes kept meanwhile);
  // Keep() takes a change made while output is held back, to be made in its place.
  class HeldOutput {
   public:
    virtual void Apply() = 0;
    virtual void Keep(const Change& change) = 0;

   protected:
    ~HeldOutput() = default;
  };

  TextScreen() = default;
  // A copy is of the screen as drawn, and holds nothing back.
  TextScreen(const TextScreen& other);
  TextScreen& operator=(const TextScreen& other);

  // Blank screen in 7 on 0, cursor at (1, 1) and visible, window rows 1-25.
  void Reset();

  Cell At(int row, int column) const;  // positions outside the screen read as a blank
  // The 80 cells of a row of 1-25.
  const Cell* Row(int row) const;
  void Put(int row, int column, Cell cell);

  // The cursor is kept inside the screen.
  void SetCursor(int row, int column);
  int CursorRow() const { return Drawn().state_.cursorRow; }
  int CursorColumn() const { return Drawn().state_.cursorColumn; }
  void SetCursorVisible(bool visible);
  bool CursorVisible() const { return Drawn().state_.cursorVisible; }

  // Rows top to bottom, both included; kept inside 1-25.
  void SetScrollWindow(int top, int bottom);
  int WindowTop() const { return Drawn().state_.windowTop; }
  int WindowBottom() const { return Drawn().state_.windowBottom; }

  void SetAttribute(uint8_t attribute);
  uint8_t Attribute() const { return Drawn().state_.attribute; }

  // Teletype output at the cursor in the current attribute: CR to column 1, LF to the next row
  // (scrolling the window at its bottom row), BS one column left, BEL counted, any other byte
  // stored as a glyph. A glyph written at column 80 leaves the cursor there; the next glyph goes
  // to column 1 of the next row.
  void WriteChar(uint8_t character);
  // WriteChar of each of a run of glyphs (no control bytes), a row at a time.
  void WriteGlyphs(const uint8_t* glyphs, size_t count);

  // Scrolls the rows of the window up by one, the new bottom row blank in the current attribute.
  void ScrollWindowUp();
  // Blanks the rows from top to bottom in the given attribute.
  void ClearRows(int top, int bottom, uint8_t attribute);

  int BellCount() const { return Drawn().state_.bells; }
  void Bell();

  // Bumped on every change of a cell, the cursor or its visibility, so a renderer can skip an
  // unchanged screen.
  uint64_t Generation() const { return Drawn().generation_; }
  // The cells that changed in a row since the last TakeChanges: columns first to last; none
  // when first is above last.
  struct ChangedSpan {
    uint8_t first = kColumns + 1;
    uint8_t last = 0;
  };
  using Changes = std::array<ChangedSpan, kRows>;
  // What changed since the last call, row by row (index r - 1 for row r).
  Changes TakeChanges();

  // For the holder of output: while held is set, the screen is drawn through it first.
  void SetHeldOutput(HeldOutput* held) { held_ = held; }
  // The state as it stands, whether or not output is held back.
  const State& StateAsDrawn() const { return state_; }
  void SetState(const State& state);
  // Makes a change at once.
  void Make(const Change& change);

 private:
  const TextScreen& Drawn() const {
    if (held_ != nullptr) held_->Apply();
    return *this;
  }
  // True when the change is kept by the holder of output, to be made later.
  bool Kept(const Change& change) {
    if (held_ == nullptr) return false;
    held_->Keep(change);
    return true;
  }
  void LineFeed();
  void MarkRows(int top, int bottom);
  void MarkCells(int row, int first, int last);

  std::array<Cell, kRows * kColumns> cells_{};
  State state_;
  Changes changes_{};
  uint64_t generation_ = 0;
  HeldOutput* held_ = nullptr;
};

// The local screen of this process.
TextScreen& Screen();

}  // namespace platform
