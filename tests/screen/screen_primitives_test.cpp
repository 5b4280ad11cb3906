/*
 * Checks the drawing and clearing routines on two sides: the bytes the caller receives and the
 * cells of the local screen. The clearing tests look mainly at the bytes and the session's cursor
 * counters, while boxes, shadows, large letters and the local backspace are judged by character
 * and attribute. Anything that must survive or show through is put on the screen before the
 * routine runs.
 */
#include "screen/screen_primitives.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/print_text.h"
#include "support/door_fixture.h"

namespace {

class ScreenPrimitivesTest : public DoorFixture {
 protected:
  // Gives the raw code page 437 characters of the columns from "from" to "to", both included, with
  // blanks kept so that positions can be compared.
  static std::string LocalCells(int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column) {
      text += static_cast<char>(platform::Screen().At(row, column).character);
    }
    return text;
  }
};

const std::string E = "\x1b";

TEST_F(ScreenPrimitivesTest, ClearScreenFoldsTheBackgroundAndRedrawsTheStatusLine) {
  struct Case {
    int16_t background;
    std::string sent;
  };
  // Background 12 folds to 12 - 8 = 4, red, which ANSI numbers 1, hence "41". Background 40 comes
  // out as black.
  for (const Case& c :
       {Case{12, E + "[1;37;41m" + E + "[2J"}, Case{40, E + "[1;37;40m" + E + "[2J"},
        Case{0, E + "[1;37;40m" + E + "[2J"}}) {
    caller.ClearSent();
    ClearScreen(c.background);
    EXPECT_EQ(caller.Sent(), c.sent);
    EXPECT_EQ(platform::Screen().At(25, 60).character, 'H') << "HOME=Help";
  }
  // Without ANSI the clear is a single form feed.
  Session().ansiDetected = 0;
  caller.ClearSent();
  ClearScreen(0);
  EXPECT_EQ(caller.Sent(), "\f");
}

TEST_F(ScreenPrimitivesTest, ClearToEndOfLineSendsTheEraseBetweenTwoPlacements) {
  Session().cursorRow = 5;
  Session().cursorColumn = 7;
  // The second placement returns to the position asked for, 23,1, and not to 5,7 where the
  // counters stood before.
  ClearToEndOfLine(23, 1, 0);
  EXPECT_EQ(caller.Sent(), E + "[23;1f" + E + "[0;30;40m" + E + "[0m" + E + "[1;37;40m" + E +
                               "[0K" + E + "[23;1f" + E + "[1;37;40m" + E + "[0m");
  caller.ClearSent();
  // Row 24 is below the text area, so the caller gets nothing.
  ClearToEndOfLine(24, 1, 0);
  EXPECT_EQ(caller.Sent(), "");
}

TEST_F(ScreenPrimitivesTest, ClearToStartOfLineBlanksUpToTheColumnAndLeavesTheCountersAtItsStart) {
  PrintText(std::string(79, 'x'), {.row = 17, .column = 1});
  caller.ClearSent();
  // 78 blanks cover columns 1 to 78, so the "x" in column 79 must remain. The counters go back to
  // column 1 and do not stay behind the blanks.
  ClearToStartOfLine(17, 78, 0);
  EXPECT_NE(caller.Sent().find(E + "[17;1f"), std::string::npos);
  EXPECT_NE(caller.Sent().find(E + "[1;37;40m" + std::string(78, ' ')), std::string::npos);
  EXPECT_EQ(Session().cursorRow, 17);
  EXPECT_EQ(Session().cursorColumn, 1);
  EXPECT_EQ(platform::Screen().At(17, 78).character, ' ');
  EXPECT_EQ(platform::Screen().At(17, 79).character, 'x');
}

TEST_F(ScreenPrimitivesTest, QuestionBoxIsSeventyColumnsWide) {
  DrawBox({.top = 8,
           .left = 4,
           .bottom = 10,
           .right = 73,
           .frameForeground = 7,
           .frameBackground = 1,
           .fillForeground = 15,
           .fillBackground = 1,
           .fillCharacter = 0});
  // Columns 4 to 73 are 70 wide: two corners and 68 line characters.
  EXPECT_EQ(LocalCells(8, 4, 73), "\xDA" + std::string(68, '\xC4') + "\xBF");
  EXPECT_EQ(LocalCells(9, 4, 4), "\xB3");
  EXPECT_EQ(LocalCells(9, 73, 73), "\xB3");
  // Background 1 times 16 plus foreground 15 is 0x1F.
  EXPECT_EQ(platform::Screen().At(9, 5).attribute, 0x1F);
  EXPECT_EQ(LocalCells(10, 4, 73), "\xC0" + std::string(68, '\xC4') + "\xD9");
  EXPECT_EQ(platform::Screen().At(8, 3).character, ' ');
  EXPECT_EQ(platform::Screen().At(8, 74).character, ' ');
}

TEST_F(ScreenPrimitivesTest, TitlesAreCentredInTeesOrDroppedWhenTooLong) {
  DrawBox({.top = 2,
           .left = 4,
           .bottom = 4,
           .right = 73,
           .style = 2,
           .frameForeground = 7,
           .title = "0123456789",
           .titleForeground = 14});
  // The title takes 10 characters, two blanks and two tees, 14 in all. The remaining 68 - 14 = 54
  // are split into 27 on each side.
  EXPECT_EQ(LocalCells(2, 4, 73), "\xC9" + std::string(27, '\xCD') + "\xB5 0123456789 \xC6" +
                                      std::string(27, '\xCD') + "\xBB");
  // Column 33 is the blank before the title, which already has the title's colour.
  EXPECT_EQ(platform::Screen().At(2, 33).attribute, 0x0E);
  // 65 characters with blanks and tees need 69 places and only 68 lie between the corners, so the
  // border is drawn without a title.
  DrawBox({.top = 6,
           .left = 4,
           .bottom = 8,
           .right = 73,
           .style = 2,
           .frameForeground = 7,
           .title = std::string(65, 'T'),
           .titleForeground = 14});
  EXPECT_EQ(LocalCells(6, 4, 73), "\xC9" + std::string(68, '\xCD') + "\xBB");
}

TEST_F(ScreenPrimitivesTest, ShadowsShowWhatLayUnderThemDarkened) {
  // These cells must be in place before the box, because the shadow keeps their characters. It
  // falls to the right of column 11 and below row 4.
  platform::Screen().Put(3, 12, {'y', 0x0E});
  platform::Screen().Put(3, 13, {'y', 0x0E});
  platform::Screen().Put(5, 4, {'g', 0x07});
  DrawBox(
      {.top = 2, .left = 2, .bottom = 4, .right = 11, .frameForeground = 7, .shadowBackground = 0});
  EXPECT_EQ(platform::Screen().At(3, 12).character, 'y');
  // Bright yellow 0x0E loses its bright bit and becomes 0x06. The grey 0x07 has none to lose and
  // becomes dark grey 0x08.
  EXPECT_EQ(platform::Screen().At(3, 12).attribute, 0x06);
  EXPECT_EQ(platform::Screen().At(5, 4).attribute, 0x08);
  EXPECT_EQ(platform::Screen().At(5, 4).character, 'g');
}

TEST_F(ScreenPrimitivesTest, AttributesAndBlockLetters) {
  int16_t attribute = 0;
  // Foreground 31 is 15 plus 16 for blinking. Blinking moves to the top bit: 128 + 4 * 16 + 15 =
  // 207.
  MakeAttribute(31, 4, attribute);
  EXPECT_EQ(attribute, 207);
  int16_t foreground = 0;
  int16_t background = 0;
  SplitAttribute(207, foreground, background);
  EXPECT_EQ(foreground, 31);
  EXPECT_EQ(background, 4);

  DrawBigText("ERROR!", "#", 8, 20, attribute);
  // These start values lie outside the grid, so the first "#" found replaces all four.
  int top = 26;
  int bottom = 0;
  int left = 81;
  int right = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (platform::Screen().At(row, column).character != '#') continue;
      EXPECT_EQ(platform::Screen().At(row, column).attribute, 207);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, column);
      right = std::max(right, column);
    }
  }
  // Six letters of 8 by 8 cells from row 8, column 20 reach at most row 15 and column 20 + 48 - 1
  // = 67.
  EXPECT_GE(top, 8);
  EXPECT_LE(bottom, 15);
  EXPECT_GE(left, 20);
  EXPECT_LE(right, 67);
}

TEST_F(ScreenPrimitivesTest, LocalBackspaceAtColumnOneBlanksTheEndOfTheRowAbove) {
  platform::Screen().Put(4, 80, {'x', 0x07});
  platform::Screen().SetCursor(5, 1);
  int16_t row = 0;
  int16_t column = 0;
  // The start is the local screen's own cursor, and the new position comes back through both
  // arguments.
  LocalBackspace(row, column);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(column, 80);
  EXPECT_EQ(platform::Screen().At(4, 80).character, ' ');
}

}  // namespace
