/*
 * Feeds bytes and cells to a TextScreen and checks the grid, the cursor and the counters that
 * follow. Each test builds its own screen and calls Reset before anything else, then sets the
 * scroll window and cursor it needs. Text goes in through Write one byte at a time, and results
 * are read back cell by cell with At or as whole rows with DumpText. Rows run from 1 to 25 and
 * columns from 1 to 80.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/screen_dump.h"

namespace {

using platform::Cell;
using platform::TextScreen;
using test_support::DumpText;

void Write(TextScreen& screen, std::string_view text) {
  for (char c : text) screen.WriteChar(static_cast<uint8_t>(c));
}

TEST(TextScreenTest, LineFeedAtWindowBottomScrollsOnlyTheWindow) {
  TextScreen screen;
  screen.Reset();
  screen.SetScrollWindow(1, 23);
  screen.SetCursor(24, 1);
  Write(screen, "status 24");
  screen.SetCursor(25, 1);
  Write(screen, "status 25");
  screen.SetCursor(1, 1);
  Write(screen, "first\r\n");
  screen.SetCursor(23, 1);
  screen.SetAttribute(0x1E);
  Write(screen, "last\n");

  EXPECT_EQ(DumpText(screen, 1, 1), "01|\n");  // "first" scrolled away
  EXPECT_EQ(DumpText(screen, 22, 25), "22|last\n23|\n24|status 24\n25|status 25\n");
  EXPECT_EQ(screen.At(23, 1), (Cell{' ', 0x1E}));  // the new row takes the current colour
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.CursorColumn(), 5);  // a line feed alone keeps the column
}

TEST(TextScreenTest, GlyphAtColumn80WrapsWithTheNextGlyphAndScrollsAtTheBottom) {
  TextScreen screen;
  screen.Reset();
  screen.SetScrollWindow(1, 23);
  // "a" fills column 79 and "b" column 80, where the cursor stays with the wrap still pending.
  // Only "c" carries it out, landing at row 23, column 1.
  screen.SetCursor(22, 79);
  Write(screen, "ab");
  EXPECT_EQ(screen.CursorRow(), 22);
  EXPECT_EQ(screen.CursorColumn(), 80);
  Write(screen, "c");
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.At(23, 1).character, 'c');
  screen.SetCursor(23, 80);
  Write(screen, "d");
  EXPECT_EQ(screen.At(23, 80).character, 'd') << "the last cell fills without a scroll";
  // The carriage return drops the pending wrap, so the line feed scrolls once and not twice: "d"
  // moves from row 23 to row 22.
  Write(screen, "\r\n");
  EXPECT_EQ(screen.At(23, 80).character, ' ');  // a line end at the bottom scrolls rows 1-23
  EXPECT_EQ(screen.At(22, 80).character, 'd');
  screen.SetCursor(21, 80);
  Write(screen, "e\rf");
  EXPECT_EQ(screen.At(21, 1).character, 'f') << "a carriage return cancels the wrap";
  EXPECT_EQ(DumpText(screen, 24, 25), "24|\n25|\n");
}

TEST(TextScreenTest, ControlBytes) {
  TextScreen screen;
  screen.Reset();
  // The first backspace has nowhere to go from column 1. The second steps from column 3 to 2, so
  // "C" replaces "B".
  Write(screen, "\bAB\bC\x07");
  EXPECT_EQ(DumpText(screen, 1, 1), "01|AC\n");
  EXPECT_EQ(screen.BellCount(), 1);
  Write(screen, "\rX");
  EXPECT_EQ(DumpText(screen, 1, 1), "01|XC\n");
  Write(screen, "\x01\x1b");  // other control bytes are glyphs, as the PC shows them
  EXPECT_EQ(screen.At(1, 2).character, 1);
  EXPECT_EQ(screen.At(1, 3).character, 27);
}

TEST(TextScreenTest, LineFeedBelowTheWindowStopsAtTheLastRow) {
  TextScreen screen;
  screen.Reset();
  screen.SetScrollWindow(1, 23);
  screen.SetCursor(1, 1);
  Write(screen, "keep");
  screen.SetCursor(24, 1);
  // The first line feed moves from row 24 to 25 and the other two stay there. A scroll here would
  // have taken "keep" off row 1.
  Write(screen, "\n\n\n");
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(DumpText(screen, 1, 1), "01|keep\n");
}

TEST(TextScreenTest, PositionsAreKeptOnTheScreen) {
  TextScreen screen;
  screen.Reset();
  screen.SetCursor(0, 99);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 80);
  screen.SetScrollWindow(-3, 40);
  EXPECT_EQ(screen.WindowTop(), 1);
  EXPECT_EQ(screen.WindowBottom(), 25);
  // A bottom above the top is raised to it, leaving a window of one row.
  screen.SetScrollWindow(20, 10);
  EXPECT_EQ(screen.WindowTop(), 20);
  EXPECT_EQ(screen.WindowBottom(), 20);
  // Writes off the grid are dropped, and reads off the grid give a default cell.
  screen.Put(26, 1, Cell{'x', 0x4F});
  screen.Put(1, 0, Cell{'x', 0x4F});
  EXPECT_EQ(screen.At(26, 1), Cell{});
  EXPECT_EQ(screen.At(0, 0), Cell{});
  screen.ClearRows(-5, 99, 0x17);
  EXPECT_EQ(screen.At(25, 80), (Cell{' ', 0x17}));
}

TEST(TextScreenTest, GenerationMovesOnlyWithVisibleChanges) {
  TextScreen screen;
  screen.Reset();
  const uint64_t start = screen.Generation();
  // None of these four calls alters the picture: the cell is equal, the cursor is already visible
  // at 1,1, and an attribute matters only to later writes.
  screen.Put(1, 1, Cell{});
  screen.SetCursor(1, 1);
  screen.SetCursorVisible(true);
  screen.SetAttribute(0x4F);
  EXPECT_EQ(screen.Generation(), start);
  screen.Put(1, 1, Cell{'x', 0x07});
  EXPECT_GT(screen.Generation(), start);
  const uint64_t afterPut = screen.Generation();
  screen.SetCursorVisible(false);
  EXPECT_GT(screen.Generation(), afterPut);
  const uint64_t afterHide = screen.Generation();
  // A cursor move counts even while the cursor is hidden.
  screen.SetCursor(3, 3);
  EXPECT_GT(screen.Generation(), afterHide);
}

}  // namespace
