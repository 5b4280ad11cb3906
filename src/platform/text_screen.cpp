#include "platform/text_screen.h"

#include <algorithm>

namespace platform {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kBell = 7;

using Kind = TextScreen::Change::Kind;

bool OnScreen(int row, int column) {
  return row >= 1 && row <= TextScreen::kRows && column >= 1 && column <= TextScreen::kColumns;
}

int CellIndex(int row, int column) { return (row - 1) * TextScreen::kColumns + (column - 1); }

int16_t Narrow(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

}  // namespace

TextScreen::TextScreen(const TextScreen& other) { *this = other; }

TextScreen& TextScreen::operator=(const TextScreen& other) {
  if (this == &other) return *this;
  other.Drawn();
  Drawn();
  cells_ = other.cells_;
  state_ = other.state_;
  changes_ = other.changes_;
  generation_ = other.generation_ + 1;
  return *this;
}

void TextScreen::MarkCells(int row, int first, int last) {
  ChangedSpan& span = changes_[static_cast<size_t>(row - 1)];
  span.first = static_cast<uint8_t>(std::min<int>(span.first, first));
  span.last = static_cast<uint8_t>(std::max<int>(span.last, last));
}

void TextScreen::MarkRows(int top, int bottom) {
  for (int row = top; row <= bottom; ++row) changes_[static_cast<size_t>(row - 1)] = {1, kColumns};
}

void TextScreen::Reset() {
  Drawn();
  cells_.fill(Cell{});
  state_ = State{};
  MarkRows(1, kRows);
  ++generation_;
}

Cell TextScreen::At(int row, int column) const {
  if (!OnScreen(row, column)) return Cell{};
  return Drawn().cells_[CellIndex(row, column)];
}

const Cell* TextScreen::Row(int row) const {
  return &Drawn().cells_[CellIndex(std::clamp(row, 1, kRows), 1)];
}

void TextScreen::Put(int row, int column, Cell cell) {
  if (!OnScreen(row, column) || Kept({Kind::kPut, Narrow(row), Narrow(column), cell})) return;
  Cell& target = cells_[CellIndex(row, column)];
  if (target == cell) return;
  target = cell;
  MarkCells(row, column, column);
  ++generation_;
}

void TextScreen::SetCursor(int row, int column) {
  if (Kept({Kind::kCursor, Narrow(row), Narrow(column)})) return;
  row = std::clamp(row, 1, kRows);
  column = std::clamp(column, 1, kColumns);
  state_.wrapPending = false;
  if (row == state_.cursorRow && column == state_.cursorColumn) return;
  state_.cursorRow = row;
  state_.cursorColumn = column;
  ++generation_;
}

void TextScreen::SetCursorVisible(bool visible) {
  if (Kept({Kind::kCursorVisible, static_cast<int16_t>(visible ? 1 : 0)})) return;
  if (visible == state_.cursorVisible) return;
  state_.cursorVisible = visible;
  ++generation_;
}

void TextScreen::SetScrollWindow(int top, int bottom) {
  if (Kept({Kind::kWindow, Narrow(top), Narrow(bottom)})) return;
  state_.windowTop = std::clamp(top, 1, kRows);
  state_.windowBottom = std::clamp(bottom, state_.windowTop, kRows);
}

void TextScreen::SetAttribute(uint8_t attribute) {
  if (Kept({Kind::kAttribute, 0, 0, Cell{' ', attribute}})) return;
  state_.attribute = attribute;
}

void TextScreen::Bell() {
  if (Kept({Kind::kBell})) return;
  ++state_.bells;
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
      Drawn();
      SetCursor(state_.cursorRow, 1);
      return;
    case kLineFeed:
      Drawn();
      LineFeed();
      return;
    case kBackspace:
      Drawn();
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
  Drawn();
  while (count > 0) {
    if (state_.wrapPending) {
      state_.cursorColumn = 1;
      LineFeed();
    }
    size_t room = static_cast<size_t>(kColumns - state_.cursorColumn + 1);
    size_t take = count < room ? count : room;
    Cell* cell = &cells_[CellIndex(state_.cursorRow, state_.cursorColumn)];
    for (size_t i = 0; i < take; ++i) cell[i] = Cell{glyphs[i], state_.attribute};
    MarkCells(state_.cursorRow, state_.cursorColumn,
              state_.cursorColumn + static_cast<int>(take) - 1);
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
  Drawn();
  auto first = cells_.begin() + CellIndex(state_.windowTop, 1);
  auto bottomRow = cells_.begin() + CellIndex(state_.windowBottom, 1);
  std::copy(first + kColumns, bottomRow + kColumns, first);
  std::fill(bottomRow, bottomRow + kColumns, Cell{' ', state_.attribute});
  MarkRows(state_.windowTop, state_.windowBottom);
  ++generation_;
}

void TextScreen::ClearRows(int top, int bottom, uint8_t attribute) {
  top = std::max(top, 1);
  bottom = std::min(bottom, kRows);
  if (top > bottom || Kept({Kind::kClear, Narrow(top), Narrow(bottom), Cell{' ', attribute}})) {
    return;
  }
  std::fill(cells_.begin() + CellIndex(top, 1), cells_.begin() + CellIndex(bottom, 1) + kColumns,
            Cell{' ', attribute});
  MarkRows(top, bottom);
  ++generation_;
}

TextScreen::Changes TextScreen::TakeChanges() {
  Drawn();
  const Changes changes = changes_;
  changes_.fill(ChangedSpan{});
  return changes;
}

void TextScreen::SetState(const State& state) {
  state_ = state;
  ++generation_;
}

void TextScreen::Make(const Change& change) {
  switch (change.kind) {
    case Kind::kCursor:
      SetCursor(change.first, change.second);
      break;
    case Kind::kCursorVisible:
      SetCursorVisible(change.first != 0);
      break;
    case Kind::kWindow:
      SetScrollWindow(change.first, change.second);
      break;
    case Kind::kAttribute:
      SetAttribute(change.cell.attribute);
      break;
    case Kind::kBell:
      Bell();
      break;
    case Kind::kPut:
      Put(change.first, change.second, change.cell);
      break;
    case Kind::kClear:
      ClearRows(change.first, change.second, change.cell.attribute);
      break;
  }
}

TextScreen& Screen() {
  static TextScreen screen;
  return screen;
}

}  // namespace platform
