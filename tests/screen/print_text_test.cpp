/*
 * Checks what PrintText and NewLine send to the caller, byte for byte, and what they leave on the
 * local screen and in the session's cursor counters. The session fields set before a call decide
 * its form: ANSI, colour, literal text or local mode. The fixture's caller collects everything
 * sent until ClearSent, so tests that make several calls either clear it or expect the joined
 * text. The local screen is read separately, because it can differ from what the caller gets.
 */
#include "screen/print_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/door_fixture.h"

namespace {

class PrintTextTest : public DoorFixture {};

// One call of PrintText with the session state before it and the results expected after it.
struct PrintCase {
  const char* name;
  std::string text;
  int16_t foreground, background;
  bool blink;
  int16_t row, column;
  bool centre, markup;
  // In these cases -1 means on and 0 off for the first two. A literalNextPrint of 1 prints the
  // markup characters as they are for one call, which then sets it back to 0.
  int16_t ansiDetected, graphicsMode, literalNextPrint;
  std::string sent;
  // The session's column after the visible text, held at 80: five characters from column 10 give
  // 15, while 30 from column 60 would give 90 and stop at 80.
  int16_t columnAfter;
};

const std::string E = "\x1b";

// With ANSI and colour on, the bytes are a placement, a colour, the text and a reset. A markup
// span closes the running colour with a reset, sends its own, and afterwards the call's colour is
// sent again, even around empty text. Colours 8 to 15 become "1;" plus the ANSI number of the dark
// colour: 14 is bright yellow, so "1;33". Centring counts visible characters only: the ENTER
// prompt has 27, (80 - 27) / 2 is 26 in whole numbers, and the counter ends at 26 + 27 = 53.
std::vector<PrintCase> PrintCases() {
  return {
      {"worked example", "A @B@ C", 14, 0, 0, 5, 10, 0, 1, -1, -1, 0,
       E + "[5;10f" + E + "[1;33;40mA " + E + "[0m" + E + "[1;36;40mB" + E + "[0m" + E +
           "[1;33;40m C" + E + "[0m",
       15},
      {"press enter prompt is centred and ENTER blinks bold", " Press (%}ENTER}) to Continue ", 12,
       0, 0, 23, 1, 1, 1, -1, -1, 0,
       E + "[23;26f" + E + "[1;31;40m Press (" + E + "[0m" + E + "[1;37;40m" + E +
           "[5;37;40mENTER" + E + "[0m" + E + "[1;31;40m) to Continue " + E + "[0m",
       53},
      {"a single code character is shown", "50@ off", 7, 0, 0, 1, 1, 0, 1, -1, -1, 0,
       E + "[1;1f" + E + "[0;37;40m50@ off" + E + "[0m", 8},
      {"star gives the dark form", "*~X~", 7, 0, 0, 1, 1, 0, 1, -1, -1, 0,
       E + "[1;1f" + E + "[0;37;40m" + E + "[0m" + E + "[0;34;40mX" + E + "[0m" + E + "[0;37;40m" +
           E + "[0m",
       2},
      {"percent star blinks dark", "%*@C@", 7, 0, 0, 1, 1, 0, 1, -1, -1, 0,
       E + "[1;1f" + E + "[0;37;40m" + E + "[0m" + E + "[5;36;40mC" + E + "[0m" + E + "[0;37;40m" +
           E + "[0m",
       2},
      {"star percent blinks dark", "*%@C@", 7, 0, 0, 1, 1, 0, 1, -1, -1, 0,
       E + "[1;1f" + E + "[0;37;40m" + E + "[0m" + E + "[5;36;40mC" + E + "[0m" + E + "[0;37;40m" +
           E + "[0m",
       2},
      {"spans nest and the inner one ends in the call's colours", "@A{B{C@", 15, 0, 0, 1, 1, 0, 1,
       -1, -1, 0,
       E + "[1;1f" + E + "[1;37;40m" + E + "[0m" + E + "[1;36;40mA" + E + "[0m" + E + "[1;33;40mB" +
           E + "[0m" + E + "[1;37;40mC" + E + "[0m" + E + "[1;37;40m" + E + "[0m",
       4},
      {"a percentage and an asterisk stay", "50% of 3*4", 7, 0, 0, 1, 1, 0, 1, -1, -1, 0,
       E + "[1;1f" + E + "[0;37;40m50% of 3*4" + E + "[0m", 11},
      {"bright blinking text is bold then blink", "Hi", 14, 1, 1, 1, 1, 0, 0, -1, -1, 0,
       E + "[1;1f" + E + "[1;33;44m" + E + "[5;33;44mHi" + E + "[0m", 3},
      {"dark blinking text blinks", "Hi", 4, 0, 1, 1, 1, 0, 0, -1, -1, 0,
       E + "[1;1f" + E + "[5;31;40mHi" + E + "[0m", 3},
      {"without colour the visible text goes inside the frame", "A @B@ C", 14, 0, 0, 5, 10, 0, 1,
       -1, 0, 0, E + "[5;10fA B C" + E + "[0m", 15},
      {"without ANSI only the visible text goes", "A @B@ C", 14, 0, 0, 5, 10, 0, 1, 0, -1, 0,
       "A B C", 15},
      {"literal print keeps the code characters", "@C@", 11, 0, 0, 1, 1, 0, 1, -1, -1, 1,
       E + "[1;1f" + E + "[1;36;40m@C@" + E + "[0m", 4},
      {"80 visible characters centre at column 1", std::string(80, 'x'), 15, 0, 0, 1, 5, 1, 0, -1,
       -1, 0, E + "[1;1f" + E + "[1;37;40m" + std::string(80, 'x') + E + "[0m", 80},
      {"81 visible characters keep their column", std::string(81, 'x'), 15, 0, 0, 1, 5, 1, 0, -1,
       -1, 0, E + "[1;5f" + E + "[1;37;40m" + std::string(81, 'x') + E + "[0m", 80},
      {"rows and columns are clamped", "", 15, 0, 0, 40, 99, 0, 0, -1, -1, 0,
       E + "[23;80f" + E + "[1;37;40m" + E + "[0m", 80},
      {"30 characters from column 60 leave the column at 80", std::string(30, 'y'), 15, 0, 0, 2, 60,
       0, 0, 0, -1, 0, std::string(30, 'y'), 80},
      {"other colours give bright white on black", "z", 99, 12, 0, 3, 3, 0, 0, -1, -1, 0,
       E + "[3;3f" + E + "[1;37;40mz" + E + "[0m", 4},
  };
}

TEST_F(PrintTextTest, SendsTheCallerTheColouredPlacedText) {
  for (const PrintCase& c : PrintCases()) {
    SCOPED_TRACE(c.name);
    // Without this, each case would also see the bytes of the cases before it.
    caller.ClearSent();
    Session().ansiDetected = c.ansiDetected;
    Session().graphicsMode = c.graphicsMode;
    Session().literalNextPrint = c.literalNextPrint;
    PrintText(c.text, {.foreground = c.foreground,
                       .background = c.background,
                       .blink = c.blink,
                       .row = c.row,
                       .column = c.column,
                       .centre = c.centre,
                       .markup = c.markup});
    EXPECT_EQ(caller.Sent(), c.sent);
    EXPECT_EQ(Session().cursorColumn, c.columnAfter);
    EXPECT_EQ(Session().literalNextPrint, 0);
  }
}

TEST_F(PrintTextTest, ColumnZeroWithCounterZeroPrintsAtColumnOne) {
  Session().cursorColumn = 0;
  // With no column given, the session's counter supplies it, and its 0 is raised to 1. The colour
  // left out comes to bright white on black.
  PrintText("q", {.row = 4});
  EXPECT_EQ(caller.Sent(), E + "[4;1f" + E + "[1;37;40mq" + E + "[0m");
}

TEST_F(PrintTextTest, LocalCopyIsColouredAndHasNoBell) {
  PrintText("A @B@ C", {.foreground = 14, .beep = true, .row = 5, .column = 10, .markup = true});
  EXPECT_EQ(caller.Sent().back(), '\a');
  EXPECT_EQ(platform::Screen().BellCount(), 0);
  EXPECT_EQ(LocalRow(5), std::string(9, ' ') + "A B C");
  // Column 10 holds "A" in the call's colour 14. "B" is at column 12, as the "@" signs take no
  // room, and has the span's colour 11.
  EXPECT_EQ(platform::Screen().At(5, 10).attribute, 0x0E);
  EXPECT_EQ(platform::Screen().At(5, 12).attribute, 0x0B);
}

TEST_F(PrintTextTest, LetterCaseChangesTheTextFirst) {
  // Without ANSI no escape sequences are sent, so the two results stand side by side.
  Session().ansiDetected = 0;
  PrintText("MiXeD", {.row = 1, .column = 1, .letterCase = LetterCase::kUpper});
  PrintText("MiXeD", {.row = 1, .column = 1, .letterCase = LetterCase::kLower});
  EXPECT_EQ(caller.Sent(), "MIXEDmixed");
}

TEST_F(PrintTextTest, NothingIsSentInLocalMode) {
  Session().localMode = 1;
  PrintText("hello", {.beep = true, .row = 3, .column = 1, .newLine = true});
  EXPECT_EQ(caller.Sent(), "");
  EXPECT_EQ(LocalRow(3), "hello");
}

class NewLineTest : public DoorFixture {};

TEST_F(NewLineTest, AtTheBottomEachLineEndIsSentTwiceAndTheLocalTextAreaScrolls) {
  Session().ansiDetected = 0;
  PrintText("top", {.row = 1, .column = 1});
  // Without a position the text continues at the counters, directly after "top".
  PrintText("status");
  platform::Screen().Put(24, 1, {'S', 0x70});
  Session().cursorRow = 22;
  Session().cursorColumn = 5;
  // The local screen's cursor is separate from the session's counters, so both are put at the same
  // place.
  platform::Screen().SetCursor(22, 5);
  caller.ClearSent();

  // The first line end moves from row 22 to 23 and is sent once. The other two start on row 23 and
  // are sent twice each: 1 + 2 + 2 = 5. Each of those two also scrolls the local text area, while
  // row 24 lies outside it and keeps its "S".
  NewLine(3);
  EXPECT_EQ(caller.Sent(), "\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(Session().cursorRow, 23);
  EXPECT_EQ(Session().cursorColumn, 1);
  EXPECT_EQ(LocalRow(1), "");  // "topstatus" scrolled away
  EXPECT_EQ(platform::Screen().At(24, 1).character, 'S');
}

TEST_F(NewLineTest, OneCarriageReturnAsInputSuppressesTheExtraLineEnd) {
  Session().cursorRow = 23;
  Session().inputText = "\r";
  // Two line ends on row 23 would send four pairs; with this input they send two.
  NewLine(2);
  EXPECT_EQ(caller.Sent(), "\r\n\r\n");
}

TEST_F(NewLineTest, CountZeroChangesNothing) {
  // A count above zero would put the column back to 1, so 17 shows that nothing ran.
  Session().cursorColumn = 17;
  NewLine(0);
  EXPECT_EQ(Session().cursorColumn, 17);
  EXPECT_EQ(caller.Sent(), "");
}

}  // namespace
