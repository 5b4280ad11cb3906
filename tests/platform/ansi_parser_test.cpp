#include "platform/ansi_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::AnsiParser;
using platform::CsiSequence;

// Records events as short texts: P:A or P:219 (print), X:13 (execute), CSI ? 5;10 i32 H
// (dispatch: private marker, parameters with "-" for an empty one, intermediate byte, final).
class RecordingSink : public platform::AnsiSink {
 public:
  void Print(uint8_t glyph) override {
    events.push_back(glyph > 32 && glyph < 127 ? std::string("P:") + static_cast<char>(glyph)
                                               : "P:" + std::to_string(glyph));
  }
  void Execute(uint8_t control) override { events.push_back("X:" + std::to_string(control)); }
  void CsiDispatch(const CsiSequence& sequence) override {
    std::string text = "CSI";
    if (sequence.privateMarker)
      text += std::string(" ") + static_cast<char>(sequence.privateMarker);
    text += " ";
    for (size_t i = 0; i < sequence.ParameterCount(); ++i) {
      if (i > 0) text += ";";
      const int value = sequence.Parameter(i, 0, -1);
      text += value < 0 ? "-" : std::to_string(value);
    }
    if (sequence.intermediate) text += " i" + std::to_string(sequence.intermediate);
    text += std::string(" ") + static_cast<char>(sequence.finalByte);
    events.push_back(text);
    last = sequence;
  }
  std::vector<std::string> events;
  CsiSequence last;
};

struct ParserCase {
  const char* name;
  std::string input;
  std::vector<std::string> events;
};

void PrintTo(const ParserCase& c, std::ostream* out) { *out << c.name; }

class AnsiParserCaseTest : public testing::TestWithParam<ParserCase> {};

TEST_P(AnsiParserCaseTest, ReportsTheSameEventsHoweverTheInputIsSplit) {
  const ParserCase& c = GetParam();
  for (size_t split = 0; split <= c.input.size(); ++split) {
    AnsiParser parser;
    RecordingSink sink;
    parser.Feed(std::string_view(c.input).substr(0, split), sink);
    parser.Feed(std::string_view(c.input).substr(split), sink);
    EXPECT_EQ(sink.events, c.events) << "split at " << split;
  }
  AnsiParser parser;
  RecordingSink sink;
  for (char byte : c.input) parser.Feed(std::string_view(&byte, 1), sink);
  EXPECT_EQ(sink.events, c.events) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, AnsiParserCaseTest,
    testing::Values(
        ParserCase{"Plain", "Hi\r\n", {"P:H", "P:i", "X:13", "X:10"}},
        ParserCase{"HighBytesAndDeleteArePrinted", "\xdb\x7f\x01", {"P:219", "P:127", "X:1"}},
        ParserCase{"Position", "\x1b[5;10H", {"CSI 5;10 H"}},
        ParserCase{"NoParameters", "\x1b[H", {"CSI  H"}},
        ParserCase{"EmptyParameters", "\x1b[;7;m", {"CSI -;7;- m"}},
        ParserCase{"PrivateMarker", "\x1b[?25l", {"CSI ? 25 l"}},
        ParserCase{"Intermediate", "\x1b[1 q", {"CSI 1 i32 q"}},
        ParserCase{"MisplacedMarkerIsIgnored", "\x1b[1?2hA", {"P:A"}},
        ParserCase{"ColonIsIgnored", "\x1b[38:5:1mA", {"P:A"}},
        ParserCase{"ControlInsideSequenceActsAtOnce", "\x1b[1\r;2H", {"X:13", "CSI 1;2 H"}},
        ParserCase{"EscapeRestartsTheSequence", "\x1b[12\x1b[3J", {"CSI 3 J"}},
        ParserCase{"HighByteEndsABrokenSequence", "\x1b[1;\xc4X", {"P:196", "P:X"}},
        ParserCase{"OtherEscapesAreSwallowed",
                   "\x1b"
                   "7A\x1b(BC\x1b\x1b"
                   "cD",
                   {"P:A", "P:C", "P:D"}},
        ParserCase{"DeleteInsideSequenceIsIgnored", "\x1b[2\x7fJ", {"CSI 2 J"}},
        ParserCase{"ColoursBetweenWords",
                   "\x1b[0;1;33;40mTa\x1b[0;34;40m b\x1b[0m",
                   {"CSI 0;1;33;40 m", "P:T", "P:a", "CSI 0;34;40 m", "P:32", "P:b", "CSI 0 m"}},
        ParserCase{"SixteenParametersAreKept",
                   "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m",
                   {"CSI 1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16 m"}},
        ParserCase{"TheSeventeenthIsDropped",
                   "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18m",
                   {"CSI 1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16 m"}},
        ParserCase{"IntermediateAfterParameters", "\x1b[1;33 m", {"CSI 1;33 i32 m"}},
        ParserCase{"ParameterAfterIntermediateIsIgnored", "\x1b[1;33$40mA", {"P:A"}}),
    [](const testing::TestParamInfo<ParserCase>& info) { return info.param.name; });

TEST(AnsiParserTest, ParameterAccessorAppliesDefaultAndMinimum) {
  AnsiParser parser;
  RecordingSink sink;
  parser.Feed("\x1b[0;;12H", sink);
  const CsiSequence& s = sink.last;
  EXPECT_EQ(s.Parameter(0, 1, 1), 1);  // 0 counts as 1
  EXPECT_EQ(s.Parameter(1, 1, 1), 1);  // empty gives the default
  EXPECT_EQ(s.Parameter(2, 1, 1), 12);
  EXPECT_EQ(s.Parameter(3, 1, 1), 1);  // absent gives the default
  EXPECT_EQ(s.Parameter(0, 0, 5), 0);
}

TEST(AnsiParserTest, HugeParametersSaturateAndExtraParametersAreDropped) {
  AnsiParser parser;
  RecordingSink sink;
  parser.Feed("\x1b[", sink);
  const std::string digits(1 << 20, '9');
  parser.Feed(digits, sink);
  parser.Feed(";2H", sink);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.last.Parameter(0, 0, 0), CsiSequence::kMaxParameterValue);
  EXPECT_EQ(sink.last.Parameter(1, 0, 0), 2);

  std::string many = "\x1b[";
  for (int i = 1; i <= 100; ++i) many += std::to_string(i) + ";";
  many += "m";
  parser.Feed(many, sink);
  EXPECT_EQ(sink.last.ParameterCount(), CsiSequence::kMaxParameters);
  EXPECT_EQ(sink.last.Parameter(CsiSequence::kMaxParameters - 1, 0, 0), 16);
}

TEST(AnsiParserTest, ResetForgetsAHalfSequence) {
  AnsiParser parser;
  RecordingSink sink;
  parser.Feed("\x1b[12", sink);
  parser.Reset();
  parser.Feed("3H", sink);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"P:3", "P:H"}));
}

}  // namespace
