#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen_dump.h"
#include "platform/text_screen.h"

namespace {

using platform::Cell;
using platform::ConsoleReset;
using platform::ConsoleWrite;
using platform::Screen;
using platform::TextScreen;
using test_support::DumpScreen;
using test_support::DumpText;

struct ScreenState {
  std::array<Cell, TextScreen::kRows * TextScreen::kColumns> cells;
  int row, column;
  uint8_t attribute;
  bool operator==(const ScreenState&) const = default;
};

ScreenState Capture() {
  ScreenState state{};
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    for (int c = 1; c <= TextScreen::kColumns; ++c) {
      state.cells[(r - 1) * TextScreen::kColumns + c - 1] = Screen().At(r, c);
    }
  }
  state.row = Screen().CursorRow();
  state.column = Screen().CursorColumn();
  state.attribute = Screen().Attribute();
  return state;
}

// A fresh screen as the door keeps it: rows 1-23 scroll, rows 24-25 hold the status line.
void Fresh() {
  Screen().Reset();
  ConsoleReset();
  Screen().SetScrollWindow(1, 23);
}

struct ConsoleCase {
  const char* name;
  std::string input;
  int top, bottom, left, right;
  std::string expected;  // DumpScreen of the region
  int row, column;       // cursor afterwards
};

void PrintTo(const ConsoleCase& c, std::ostream* out) { *out << c.name; }

class ConsoleCaseTest : public testing::TestWithParam<ConsoleCase> {};

// Whole, byte by byte and split at every offset: the same screen each time.
TEST_P(ConsoleCaseTest, DrawsTheExpectedScreenHoweverTheBytesArrive) {
  const ConsoleCase& c = GetParam();
  Fresh();
  ConsoleWrite(c.input);
  EXPECT_EQ(DumpScreen(Screen(), c.top, c.bottom, c.left, c.right), c.expected);
  EXPECT_EQ(Screen().CursorRow(), c.row);
  EXPECT_EQ(Screen().CursorColumn(), c.column);
  const ScreenState whole = Capture();

  Fresh();
  for (char byte : c.input) ConsoleWrite(std::string(1, byte));
  EXPECT_EQ(Capture(), whole) << "byte by byte";

  for (size_t split = 1; split < c.input.size(); ++split) {
    Fresh();
    ConsoleWrite(c.input.substr(0, split));
    ConsoleWrite(c.input.substr(split));
    EXPECT_EQ(Capture(), whole) << "split at " << split;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ConsoleCaseTest,
    testing::Values(
        ConsoleCase{"LineEnds", "AB\r\nC\r\n", 1, 3, 1, 3,
                    "01|AB |000|777|\n"
                    "02|C  |000|777|\n"
                    "03|   |000|777|\n",
                    3, 1},
        ConsoleCase{"PositionDefaultsAndZero", "\x1b[3;2HX\x1b[HY\x1b[0;0fZ\x1b[;3HW", 1, 3, 1, 3,
                    "01|Z W|000|777|\n"
                    "02|   |000|777|\n"
                    "03| X |000|777|\n",
                    1, 4},
        ConsoleCase{"PositionIsClampedToTheScreen", "\x1b[99;99fQ\x1b[25;70H", 25, 25, 79, 80,
                    "25| Q|00|77|\n", 25, 70},
        ConsoleCase{"Movement", "\x1b[5;5H\x1b[2AU\x1b[BD\x1b[3CR\x1b[9DL\x1b[99A\x1b[99Dh", 1, 4,
                    1, 10,
                    "01|h         |0000000000|7777777777|\n"
                    "02|          |0000000000|7777777777|\n"
                    "03|    U     |0000000000|7777777777|\n"
                    "04| L   D   R|0000000000|7777777777|\n",
                    1, 2},
        ConsoleCase{"MovementStopsAtTheEdges", "\x1b[24;1H\x1b[9B\x1b[99C", 1, 1, 1, 1,
                    "01| |0|7|\n", 25, 80},
        ConsoleCase{"SaveAndRestore", "\x1b[2;3H\x1b[s\x1b[10;10Hx\x1b[uy", 2, 2, 1, 4,
                    "02|  y |0000|7777|\n", 2, 4},
        ConsoleCase{"Colours",
                    "\x1b[1;33;44mA\x1b[0;31mB\x1b[5mC\x1b[mD\x1b[1;37;40mE\x1b[0;30;47mF"
                    "\x1b[32;42mG",
                    1, 1, 1, 7, "01|ABCDEFG|1080072|E447F02|\n", 1, 8},
        // 16 codes are kept, a 17th is dropped; a value saturates; a broken sequence is lost.
        ConsoleCase{"ColourCodesAtTheLimitAndMalformed",
                    "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;31mA"
                    "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;32mB"
                    "\x1b[1;33$40mC\x1b[99999;32mD\x1b[1;3\x1b[44mE\x1b[1;33\xdb"
                    "F",
                    1, 1, 1, 7, "01|ABCDE?F|0000111|4772222|\n", 1, 8},
        ConsoleCase{"BlinkAndBoldAsPrintTextSendsThem", "\x1b[1;31;40m\x1b[5;31;40mA\x1b[22;25mB",
                    1, 1, 1, 2, "01|AB|80|C4|\n", 1, 3},
        ConsoleCase{"Reverse", "\x1b[1;32;44m\x1b[7mA\x1b[31mB\x1b[27mC\x1b[0;7mD", 1, 1, 1, 4,
                    "01|ABCD|2417|99C0|\n", 1, 5},
        ConsoleCase{"EraseDisplayClearsAll25RowsAndHomes", "\x1b[25;1Hstatus\x1b[1;44m\x1b[2Jx", 24,
                    25, 1, 3,
                    "24|   |111|FFF|\n"
                    "25|   |111|FFF|\n",
                    1, 2},
        ConsoleCase{"EraseLineFromTheCursor", "ABCDEF\x1b[1;3H\x1b[41m\x1b[K", 1, 1, 1, 7,
                    "01|AB     |0044444|7777777|\n", 1, 3},
        ConsoleCase{"EraseLineVariants", "ABCDEF\x1b[1;3H\x1b[1K\x1b[2;1HGHI\x1b[2;2H\x1b[2K", 1, 2,
                    1, 4,
                    "01|   D|0000|7777|\n"
                    "02|    |0000|7777|\n",
                    2, 2},
        ConsoleCase{"UnknownSequencesAreSwallowed",
                    "\x1b[?25lA\x1b[=7hB\x1b(BC\x1b[6nD\x1b[2 qE\x1b[1;2;3zF\x1b[3JG", 1, 1, 1, 8,
                    "01|ABCDEFG |00000000|77777777|\n", 1, 8},
        ConsoleCase{"GlyphsAndTabs", "\x01\xdb\xb0\t|\tX\x07", 1, 1, 8, 10, "01| | |000|777|\n", 1,
                    18},
        ConsoleCase{"WrapAtColumn80ScrollsTheWindow", "\x1b[23;79Habc", 22, 23, 79, 80,
                    "22|ab|00|77|\n"
                    "23|  |00|77|\n",
                    23, 2}),
    [](const testing::TestParamInfo<ConsoleCase>& info) { return info.param.name; });

TEST(ConsoleTest, StatusRowsStayWhileTheTextAreaScrolls) {
  Fresh();
  ConsoleWrite("\x1b[24;1H\x1b[0;30;47mnode 1\x1b[25;1Hsec 10\x1b[0m\x1b[1;1H");
  for (int line = 1; line <= 30; ++line) ConsoleWrite("line " + std::to_string(line) + "\r\n");
  EXPECT_EQ(DumpText(Screen(), 21, 25),
            "21|line 29\n"
            "22|line 30\n"
            "23|\n"
            "24|node 1\n"
            "25|sec 10\n");
  EXPECT_EQ(DumpText(Screen(), 1, 1), "01|line 9\n");
}

TEST(ConsoleTest, ControlGlyphsAndBellReachTheScreen) {
  Fresh();
  ConsoleWrite("\x01\xdb\x07\x1a");
  EXPECT_EQ(Screen().At(1, 1).character, 1);
  EXPECT_EQ(Screen().At(1, 2).character, 219);
  EXPECT_EQ(Screen().At(1, 3).character, 26);
  EXPECT_EQ(Screen().BellCount(), 1);
}

TEST(ConsoleTest, ColourSetByOthersIsTheStartingPoint) {
  Fresh();
  ConsoleWrite("\x1b[7m");
  Screen().SetAttribute(0x0F);  // as the printer leaves it: 15 on 0
  ConsoleWrite("\x1b[44mA");
  EXPECT_EQ(Screen().At(1, 1), (Cell{'A', 0x1F}));
}

TEST(ConsoleTest, ResetForgetsAHalfSequence) {
  Fresh();
  ConsoleWrite("\x1b[1;");
  ConsoleReset();
  ConsoleWrite("5H");
  EXPECT_EQ(DumpText(Screen(), 1, 1), "01|5H\n");
}

}  // namespace
