#include "platform/text_screen.h"

#include <algorithm>

namespace platform {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kBell = 7;

bool OnScreen(int row, int column) {
  return row >= 1 && row <= TextScreen::kRows && column >= 1 && column <= TextScreen::kColumns;
}

int CellIndex(int row, int column) { return (row - 1) * TextScreen::kColumns + (column - 1); }

}  // namespace

void TextScreen::Reset() {
  cells_.fill(Cell{});
  cursorRow_ = 1;
  cursorColumn_ = 1;
  wrapPending_ = false;
  cursorVisible_ = true;
  windowTop_ = 1;
  windowBottom_ = kRows;
  attribute_ = 0x07;
  bells_ = 0;
  ++generation_;
}

Cell TextScreen::At(int row, int column) const {
  if (!OnScreen(row, column)) return Cell{};
  return cells_[CellIndex(row, column)];
}

void TextScreen::Put(int row, int column, Cell cell) {
  if (!OnScreen(row, column)) return;
  Cell& target = cells_[CellIndex(row, column)];
  if (target == cell) return;
  target = cell;
  ++generation_;
}

void TextScreen::SetCursor(int row, int column) {
  row = std::clamp(row, 1, kRows);
  column = std::clamp(column, 1, kColumns);
  wrapPending_ = false;
  if (row == cursorRow_ && column == cursorColumn_) return;
  cursorRow_ = row;
  cursorColumn_ = column;
  ++generation_;
}

void TextScreen::SetCursorVisible(bool visible) {
  if (visible == cursorVisible_) return;
  cursorVisible_ = visible;
  ++generation_;
}

void TextScreen::SetScrollWindow(int top, int bottom) {
  windowTop_ = std::clamp(top, 1, kRows);
  windowBottom_ = std::clamp(bottom, windowTop_, kRows);
}

// A line feed at the window's bottom row scrolls the window; below the window the cursor
// goes down to the last row and stays there.
void TextScreen::LineFeed() {
  wrapPending_ = false;
  if (cursorRow_ == windowBottom_) {
    ScrollWindowUp();
  } else if (cursorRow_ < kRows) {
    ++cursorRow_;
    ++generation_;
  }
}

void TextScreen::WriteChar(uint8_t character) {
  switch (character) {
    case kCarriageReturn:
      SetCursor(cursorRow_, 1);
      return;
    case kLineFeed:
      LineFeed();
      return;
    case kBackspace:
      SetCursor(cursorRow_, cursorColumn_ - 1);
      return;
    case kBell:
      Bell();
      return;
  }
  if (wrapPending_) {
    cursorColumn_ = 1;
    LineFeed();
  }
  Put(cursorRow_, cursorColumn_, Cell{character, attribute_});
  if (cursorColumn_ < kColumns) {
    ++cursorColumn_;
  } else {
    wrapPending_ = true;
  }
  ++generation_;
}

void TextScreen::WriteGlyphs(const uint8_t* glyphs, size_t count) {
  while (count > 0) {
    if (wrapPending_) {
      cursorColumn_ = 1;
      LineFeed();
    }
    size_t room = static_cast<size_t>(kColumns - cursorColumn_ + 1);
    size_t take = count < room ? count : room;
    Cell* cell = &cells_[CellIndex(cursorRow_, cursorColumn_)];
    for (size_t i = 0; i < take; ++i) cell[i] = Cell{glyphs[i], attribute_};
    glyphs += take;
    count -= take;
    cursorColumn_ += static_cast<int>(take) - 1;
    if (cursorColumn_ < kColumns) {
      ++cursorColumn_;
    } else {
      wrapPending_ = true;
    }
  }
  ++generation_;
}

void TextScreen::ScrollWindowUp() {
  auto first = cells_.begin() + CellIndex(windowTop_, 1);
  auto bottomRow = cells_.begin() + CellIndex(windowBottom_, 1);
  std::copy(first + kColumns, bottomRow + kColumns, first);
  std::fill(bottomRow, bottomRow + kColumns, Cell{' ', attribute_});
  ++generation_;
}

void TextScreen::ClearRows(int top, int bottom, uint8_t attribute) {
  top = std::max(top, 1);
  bottom = std::min(bottom, kRows);
  if (top > bottom) return;
  std::fill(cells_.begin() + CellIndex(top, 1), cells_.begin() + CellIndex(bottom, 1) + kColumns,
            Cell{' ', attribute});
  ++generation_;
}

TextScreen& Screen() {
  static TextScreen screen;
  return screen;
}

}  // namespace platform
