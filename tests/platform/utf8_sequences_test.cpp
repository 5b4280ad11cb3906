#include "platform/utf8_sequences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8SequencesTest, OnlyWellFormedMultibyteCharactersCount) {
  struct Case {
    std::string text;
    bool utf8;
  };
  for (const Case& c : {
           Case{"plain ASCII", false}, Case{"caf\x82", false},  // code page 437 "é"
           Case{"\xc3 \xa9", false},         // "├ ⌐": no continuation after the lead
           Case{"caf\xc3", false},           // cut short
           Case{"\xc0\xaf", false},          // overlong "/"
           Case{"\xe0\x80\xaf", false},      // overlong
           Case{"\xed\xa0\x80", false},      // a surrogate
           Case{"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
           Case{"caf\xc3\xa9", true},        // "é"
           Case{"\xe2\x82\xac", true},       // "€"
           Case{"\xf0\x9f\x98\x80", true},   // an emoji
           Case{"\x82\xc3\xa9", true},       // code page 437 and UTF-8 mixed
       }) {
    EXPECT_EQ(platform::HoldsUtf8Characters(c.text), c.utf8) << testing::PrintToString(c.text);
  }
}

TEST(Utf8SequencesTest, ConvertsWhatCodePage437HasAndMarksTheRest) {
  struct Case {
    std::string text;
    std::string converted;
    size_t count;
    size_t unconvertible;
  };
  for (const Case& c : {
           Case{"caf\xc3\xa9\r\n", "caf\x82\r\n", 1, 0},
           Case{"\xef\xbb\xbfQuestion", "Question", 1, 0},      // the byte order mark goes
           Case{"5 \xe2\x82\xac", "5 ?", 0, 1},                 // no euro sign in 437
           Case{"\xe2\x98\xba", "?", 0, 1},                     // the smiley is control code 1
           Case{"\xe2\x94\x9c\x82\xff", "\xc3\x82\xff", 1, 0},  // "├" and 437 bytes kept
           Case{"no change \x82", "no change \x82", 0, 0},
       }) {
    platform::Cp437Conversion conversion = platform::Utf8CharactersToCp437(c.text);
    EXPECT_EQ(conversion.text, c.converted) << testing::PrintToString(c.text);
    EXPECT_EQ(conversion.converted, c.count);
    EXPECT_EQ(conversion.unconvertible, c.unconvertible);
  }
}

}  // namespace
