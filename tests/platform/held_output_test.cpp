// The console's output is drawn only when the screen is looked at, and what a clear of the
// whole screen wipes out is never drawn: the screen must read exactly as if every byte had
// been drawn at once, whatever the others did to it meanwhile.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "platform/console.h"
#include "platform/screen_dump.h"
#include "platform/text_screen.h"

namespace {

using platform::Cell;
using platform::ConsoleReset;
using platform::ConsoleWrite;
using platform::Screen;
using platform::TextScreen;

// Bytes of the kinds a screen file and the door send, and some that only a parser likes.
const char* const kPieces[] = {
    "Tavolia ",
    "\xdb\xb1\xdf\xc4",
    "\r",
    "\n",
    "\r\n",
    "\b",
    "\t",
    "\a",
    "\x1b[2J",
    "\x1b[2J",
    "\x1b[1;37;40m\x1b[2J",
    "\x1b[0m",
    "\x1b[m",
    "\x1b[;1m",
    "\x1b[1;33;44m",
    "\x1b[5;36m",
    "\x1b[7m",
    "\x1b[27m",
    "\x1b[0;7;1m",
    "\x1b[22;25m",
    "\x1b[s",
    "\x1b[3s",
    "\x1b[u",
    "\x1b[5;10H",
    "\x1b[25;80f",
    "\x1b[3A",
    "\x1b[B",
    "\x1b[80D",
    "\x1b[12C",
    "\x1b[K",
    "\x1b[1K",
    "\x1b[2K",
    "\x1b[J",
    "\x1b[1J",
    "\x1b[?25l",
    "\x1b(B",
    "\x1b[1\r;32m",
    "\x1b[1;3",
    "\x1b[",
    "\x1b",
    "\x7f",
    "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;31m",
    "\xff",
    "0;",
    "m",
    "s",
    "2J",
};

struct Write {
  std::string bytes;
  bool handedOver = false;  // written through ConsoleWriteOwned
};
struct Change {
  TextScreen::Change change;
};
struct OutsideText {
  uint8_t character;
};
struct Look {};
using Step = std::variant<Write, Change, OutsideText, Look>;

std::vector<Step> RandomSteps(std::mt19937& random, int count) {
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  using Kind = TextScreen::Change::Kind;
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) {
    const int roll = pick(100);
    if (roll < 70) {
      std::string bytes;
      // Now and then a block large enough to be taken over whole.
      const int pieces = pick(40) == 0 ? 1200 : pick(6) + 1;
      for (int n = pieces; n > 0; --n) bytes += kPieces[pick(std::size(kPieces))];
      steps.push_back(Write{bytes, pick(2) == 0});
    } else if (roll < 95) {
      const auto kind = static_cast<Kind>(pick(7));
      const auto first = static_cast<int16_t>(pick(28) - 1);
      const auto second =
          static_cast<int16_t>(kind == Kind::kClear && pick(3) == 0 ? 25 : pick(83) - 1);
      const Cell cell{static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256))};
      steps.push_back(
          Change{{kind, kind == Kind::kClear && pick(3) == 0 ? int16_t{1} : first, second, cell}});
    } else if (roll < 97) {
      steps.push_back(OutsideText{static_cast<uint8_t>(pick(2) == 0 ? '\n' : 'x')});
    } else {
      steps.push_back(Look{});
    }
  }
  return steps;
}

struct Seen {
  std::array<Cell, TextScreen::kRows * TextScreen::kColumns> cells;
  int row, column, top, bottom, bells;
  uint8_t attribute;
  bool visible;
  bool operator==(const Seen&) const = default;
};

Seen SeeScreen() {
  Seen seen{};
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    for (int c = 1; c <= TextScreen::kColumns; ++c) {
      seen.cells[(r - 1) * TextScreen::kColumns + c - 1] = Screen().At(r, c);
    }
  }
  seen.row = Screen().CursorRow();
  seen.column = Screen().CursorColumn();
  seen.top = Screen().WindowTop();
  seen.bottom = Screen().WindowBottom();
  seen.bells = Screen().BellCount();
  seen.attribute = Screen().Attribute();
  seen.visible = Screen().CursorVisible();
  return seen;
}

// Runs the steps on a fresh screen. drawnAtOnce: every byte goes in on its own and the screen
// is looked at after it, so nothing is ever held back. Afterwards the screen as seen, and as
// seen after a few bytes that depend on the saved cursor, the colour and the parser's state.
std::pair<Seen, Seen> RunSteps(const std::vector<Step>& steps, bool drawnAtOnce) {
  Screen().Reset();
  ConsoleReset();
  Screen().SetScrollWindow(1, 23);
  for (const Step& step : steps) {
    if (const auto* write = std::get_if<Write>(&step)) {
      if (drawnAtOnce) {
        for (char c : write->bytes) {
          ConsoleWrite(std::string(1, c));
          Screen().CursorRow();
        }
      } else if (write->handedOver) {
        platform::ConsoleWriteOwned(write->bytes);
      } else {
        ConsoleWrite(write->bytes);
      }
    } else if (const auto* change = std::get_if<Change>(&step)) {
      Screen().Make(change->change);
    } else if (const auto* text = std::get_if<OutsideText>(&step)) {
      Screen().WriteChar(text->character);
    } else if (!drawnAtOnce) {
      SeeScreen();
    }
  }
  Seen after = SeeScreen();
  ConsoleWrite("x\x1b[uu\x1b[31mr\x1b[7mv");
  return {after, SeeScreen()};
}

TEST(HeldOutputTest, TheScreenReadsAsIfEveryByteHadBeenDrawnAtOnce) {
  std::mt19937 random(1994);
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const std::vector<Step> steps = RandomSteps(random, 120);
    const auto expected = RunSteps(steps, true);
    const auto held = RunSteps(steps, false);
    ASSERT_EQ(held.first, expected.first);
    ASSERT_EQ(held.second, expected.second);
  }
}

// Control bytes inside an escape sequence are carried out and the sequence goes on, so the
// colour before a clear cannot be read off the sequences alone; however the bytes come in.
TEST(HeldOutputTest, AControlByteInsideAnEscapeLeavesTheColourToTheParser) {
  const std::string bytes = "\x1b\b[7m\x1b[\x1b[2JB\x1b[2J";
  for (size_t split = 0; split <= bytes.size(); ++split) {
    SCOPED_TRACE("split at " + std::to_string(split));
    const std::vector<Step> steps = {Write{bytes.substr(0, split)}, Write{bytes.substr(split)}};
    const auto expected = RunSteps(steps, true);
    const auto held = RunSteps(steps, false);
    EXPECT_EQ(held.first, expected.first);
    EXPECT_EQ(held.second, expected.second);
  }
}

// A block far larger than the screen, then a clear: the screen and everything the next bytes
// depend on come out as the block and the clear draw them.
TEST(HeldOutputTest, ALargeBlockAndAClearLeaveWhatTheyDraw) {
  std::string block;
  for (int line = 0; line < 20000; ++line) {
    block += "\x1b[B\x1b[80D\x1b[0;1;3" + std::to_string(line % 8) + ";4" +
             std::to_string(line % 5) + "m\xdb\xdb line " + std::to_string(line) +
             (line % 7 == 0 ? "\x1b[5m" : "\x1b[27m") + (line % 1000 == 999 ? "\a" : "");
  }
  const std::string endings[] = {"", "\x1b[1;37;40m\x1b[2J", "\x1b[7m\x1b[2J\x1b[5;5Hafter",
                                 "\x1b[s\x1b[2J\x1b[u!"};
  for (const std::string& ending : endings) {
    SCOPED_TRACE(test_support::DumpText(Screen(), 1, 1));
    const std::vector<Step> steps = {
        Write{block, true}, Change{{TextScreen::Change::Kind::kAttribute, 0, 0, Cell{' ', 0x0F}}},
        Write{ending}};
    const auto expected = RunSteps(steps, true);
    const auto held = RunSteps(steps, false);
    EXPECT_EQ(held.first, expected.first) << "ending " << testing::PrintToString(ending);
    EXPECT_EQ(held.second, expected.second) << "ending " << testing::PrintToString(ending);
  }
}

}  // namespace
