#include "platform/text_screen.h"

#include <algorithm>

namespace platform {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kBell = 7;
constexpr uint32_t kAllRows = (uint32_t{1} << TextScreen::kRows) - 1;

bool OnScreen(int row, int column) {
  return row >= 1 && row <= TextScreen::kRows && column >= 1 && column <= TextScreen::kColumns;
}

int CellIndex(int row, int column) { return (row - 1) * TextScreen::kColumns + (column - 1); }

}  // namespace

bool TextScreen::CellsLive() const {
  if (tracking_) return false;
  if (catchUp_ != nullptr) catchUp_(false);
  return true;
}

void TextScreen::MarkRows(int top, int bottom) {
  changedRows_ |= (kAllRows >> (kRows - (bottom - top + 1))) << (top - 1);
}

void TextScreen::Reset() {
  if (catchUp_ != nullptr) catchUp_(true);
  cells_.fill(Cell{});
  state_ = State{};
  changedRows_ = kAllRows;
  ++generation_;
}

Cell TextScreen::At(int row, int column) const {
  if (!OnScreen(row, column)) return Cell{};
  if (catchUp_ != nullptr) catchUp_(false);
  return cells_[CellIndex(row, column)];
}

const Cell* TextScreen::Row(int row) const {
  if (catchUp_ != nullptr) catchUp_(false);
  return &cells_[CellIndex(std::clamp(row, 1, kRows), 1)];
}

void TextScreen::Put(int row, int column, Cell cell) {
  if (!OnScreen(row, column) || !CellsLive()) return;
  Cell& target = cells_[CellIndex(row, column)];
  if (target == cell) return;
  target = cell;
  changedRows_ |= uint32_t{1} << (row - 1);
  ++generation_;
}

void TextScreen::SetCursor(int row, int column) {
  row = std::clamp(row, 1, kRows);
  column = std::clamp(column, 1, kColumns);
  state_.wrapPending = false;
  if (row == state_.cursorRow && column == state_.cursorColumn) return;
  state_.cursorRow = row;
  state_.cursorColumn = column;
  ++generation_;
}

void TextScreen::SetCursorVisible(bool visible) {
  if (visible == state_.cursorVisible) return;
  state_.cursorVisible = visible;
  ++generation_;
}

void TextScreen::SetScrollWindow(int top, int bottom) {
  state_.windowTop = std::clamp(top, 1, kRows);
  state_.windowBottom = std::clamp(bottom, state_.windowTop, kRows);
}

// A line feed at the window's bottom row scrolls the window; below the window the cursor
// goes down to the last row and stays there.
void TextScreen::LineFeed() {
  state_.wrapPending = false;
  if (state_.cursorRow == state_.windowBottom) {
    ScrollWindowUp();
  } else if (state_.cursorRow < kRows) {
    ++state_.cursorRow;
    ++generation_;
  }
}

void TextScreen::WriteChar(uint8_t character) {
  switch (character) {
    case kCarriageReturn:
      SetCursor(state_.cursorRow, 1);
      return;
    case kLineFeed:
      LineFeed();
      return;
    case kBackspace:
      SetCursor(state_.cursorRow, state_.cursorColumn - 1);
      return;
    case kBell:
      Bell();
      return;
  }
  WriteGlyphs(&character, 1);
}

void TextScreen::WriteGlyphs(const uint8_t* glyphs, size_t count) {
  if (count == 0) return;
  const bool live = CellsLive();
  while (count > 0) {
    if (state_.wrapPending) {
      state_.cursorColumn = 1;
      LineFeed();
    }
    size_t room = static_cast<size_t>(kColumns - state_.cursorColumn + 1);
    size_t take = count < room ? count : room;
    if (live) {
      Cell* cell = &cells_[CellIndex(state_.cursorRow, state_.cursorColumn)];
      for (size_t i = 0; i < take; ++i) cell[i] = Cell{glyphs[i], state_.attribute};
      changedRows_ |= uint32_t{1} << (state_.cursorRow - 1);
    }
    glyphs += take;
    count -= take;
    state_.cursorColumn += static_cast<int>(take) - 1;
    if (state_.cursorColumn < kColumns) {
      ++state_.cursorColumn;
    } else {
      state_.wrapPending = true;
    }
  }
  ++generation_;
}

void TextScreen::ScrollWindowUp() {
  ++generation_;
  if (!CellsLive()) return;
  auto first = cells_.begin() + CellIndex(state_.windowTop, 1);
  auto bottomRow = cells_.begin() + CellIndex(state_.windowBottom, 1);
  std::copy(first + kColumns, bottomRow + kColumns, first);
  std::fill(bottomRow, bottomRow + kColumns, Cell{' ', state_.attribute});
  MarkRows(state_.windowTop, state_.windowBottom);
}

void TextScreen::ClearRows(int top, int bottom, uint8_t attribute) {
  top = std::max(top, 1);
  bottom = std::min(bottom, kRows);
  if (top > bottom) return;
  if (top == 1 && bottom == kRows) {
    // Whatever was still to be drawn into the cells is wiped out by this.
    if (!tracking_ && catchUp_ != nullptr) catchUp_(true);
  } else if (!CellsLive()) {
    return;
  }
  std::fill(cells_.begin() + CellIndex(top, 1), cells_.begin() + CellIndex(bottom, 1) + kColumns,
            Cell{' ', attribute});
  MarkRows(top, bottom);
  ++generation_;
}

uint32_t TextScreen::TakeChangedRows() {
  if (catchUp_ != nullptr) catchUp_(false);
  const uint32_t rows = changedRows_;
  changedRows_ = 0;
  return rows;
}

void TextScreen::RestoreState(const State& state) {
  state_ = state;
  ++generation_;
}

TextScreen& Screen() {
  static TextScreen screen;
  return screen;
}

}  // namespace platform
