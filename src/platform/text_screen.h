// The PC text screen in memory: 80 x 25 cells of a code-page-437 character and an attribute
// byte (bits 0-3 foreground, 4-6 background, 7 blink), a cursor, a scroll window and the
// current colour. Rows and columns are 1-based, as the BIOS and ANSI.SYS count them.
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

  // Blank screen in 7 on 0, cursor at (1, 1) and visible, window rows 1-25.
  void Reset();

  Cell At(int row, int column) const;  // positions outside the screen read as a blank
  void Put(int row, int column, Cell cell);

  // The cursor is kept inside the screen.
  void SetCursor(int row, int column);
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  void SetCursorVisible(bool visible);
  bool CursorVisible() const { return cursorVisible_; }

  // Rows top to bottom, both included; kept inside 1-25.
  void SetScrollWindow(int top, int bottom);
  int WindowTop() const { return windowTop_; }
  int WindowBottom() const { return windowBottom_; }

  void SetAttribute(uint8_t attribute) { attribute_ = attribute; }
  uint8_t Attribute() const { return attribute_; }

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

  int BellCount() const { return bells_; }
  void Bell() { ++bells_; }

  // Bumped on every change of a cell, the cursor or its visibility, so a renderer can skip an
  // unchanged screen.
  uint64_t Generation() const { return generation_; }

 private:
  void LineFeed();

  std::array<Cell, kRows * kColumns> cells_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  // A glyph in the last column leaves the cursor there; the next glyph wraps first, as the
  // callers' terminals do, so that filling row 23 up to column 80 does not scroll.
  bool wrapPending_ = false;
  bool cursorVisible_ = true;
  int windowTop_ = 1;
  int windowBottom_ = kRows;
  uint8_t attribute_ = 0x07;
  int bells_ = 0;
  uint64_t generation_ = 0;
};

// The local screen of this process.
TextScreen& Screen();

}  // namespace platform
