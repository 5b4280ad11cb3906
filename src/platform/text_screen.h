// The PC text screen in memory: 80 x 25 cells of a code-page-437 character and an attribute
// byte (bits 0-3 foreground, 4-6 background, 7 blink), a cursor, a scroll window and the
// current colour. Rows and columns are 1-based, as the BIOS and ANSI.SYS count them.
//
// The cells may lag behind the rest: the console device keeps what it was written, and only
// the cursor, colour and window that follow from it, until someone looks at or changes the
// cells (see console.h). Every operation here that reads or changes cells brings them up to
// date first.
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

  // Blank screen in 7 on 0, cursor at (1, 1) and visible, window rows 1-25.
  void Reset();

  Cell At(int row, int column) const;  // positions outside the screen read as a blank
  // The 80 cells of a row of 1-25.
  const Cell* Row(int row) const;
  void Put(int row, int column, Cell cell);

  // The cursor is kept inside the screen.
  void SetCursor(int row, int column);
  int CursorRow() const { return state_.cursorRow; }
  int CursorColumn() const { return state_.cursorColumn; }
  void SetCursorVisible(bool visible);
  bool CursorVisible() const { return state_.cursorVisible; }

  // Rows top to bottom, both included; kept inside 1-25.
  void SetScrollWindow(int top, int bottom);
  int WindowTop() const { return state_.windowTop; }
  int WindowBottom() const { return state_.windowBottom; }

  void SetAttribute(uint8_t attribute) { state_.attribute = attribute; }
  uint8_t Attribute() const { return state_.attribute; }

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

  int BellCount() const { return state_.bells; }
  void Bell() { ++state_.bells; }

  // Bumped on every change of a cell, the cursor or its visibility, so a renderer can skip an
  // unchanged screen.
  uint64_t Generation() const { return generation_; }
  // The rows whose cells changed since the last call, bit r - 1 for row r.
  uint32_t TakeChangedRows();

  State SaveState() const { return state_; }
  void RestoreState(const State& state);

  // For the console device. While tracking, the teletype operations, Put and ClearRows keep
  // the cursor and the rest of the state but leave the cells alone, except that a clear of
  // the whole screen still clears them. catchUp, when set, is called before the cells are
  // read or changed from outside; with superseded true when they are about to be overwritten
  // whole, so that what is still to be drawn into them can be dropped.
  using CatchUp = void (*)(bool superseded);
  void SetTracking(bool tracking) { tracking_ = tracking; }
  void SetCatchUp(CatchUp catchUp) { catchUp_ = catchUp; }

 private:
  void LineFeed();
  // True when the cells are to be written: not while tracking, and brought up to date first.
  bool CellsLive() const;
  void MarkRows(int top, int bottom);

  std::array<Cell, kRows * kColumns> cells_{};
  State state_;
  uint32_t changedRows_ = 0;
  uint64_t generation_ = 0;
  bool tracking_ = false;
  CatchUp catchUp_ = nullptr;
};

// The local screen of this process.
TextScreen& Screen();

}  // namespace platform
