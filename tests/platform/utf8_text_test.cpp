/*
 * Checks the conversion between code page 437 and UTF-8 in both directions. Cp437StreamToUtf8
 * turns a complete text into UTF-8 in one call, while Utf8ToCp437Decoder keeps an unfinished
 * character from one Feed to the next and appends what it decodes to the caller's string. Tables
 * fix the mapping and the treatment of malformed input. Long and random texts are then compared
 * with a conversion done one code at a time, so that block conversion cannot give a different
 * result.
 */
#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "platform/utf8_blocks.h"

namespace {

using platform::Cp437StreamToUtf8;
using platform::Utf8ToCp437Decoder;

TEST(Utf8TextTest, SentStreamKeepsItsControlsAndShowsEveryOtherCodeAsItsGlyph) {
  struct Case {
    std::string cp437;
    std::string utf8;
  };
  // The second case passes a length because its text starts with a zero byte, which would end a
  // plain literal.
  const Case cases[] = {
      {"\x1b[2J\x1b[1;33mHi\r\n", "\x1b[2J\x1b[1;33mHi\r\n"},
      {std::string("\0\a\b\t\f", 5), std::string("\0\a\b\t\f", 5)},
      {"\x01\x02\x03\x0e\x10\x1a\x1f\x7f", "☺☻♥♫►→▼⌂"},
      {"\xc9\xcd\xbb\xb0\xdb \x82\xe1\xff", "╔═╗░█ éß\u00a0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437StreamToUtf8(c.cp437), c.utf8);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct DecodeCase {
  const char* name;
  std::string utf8;
  std::string cp437;
};

// GoogleTest finds this by argument lookup. Without it, a failure would print the raw bytes of the
// struct.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class Utf8DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8DecodeTest, SameCodesHoweverTheInputIsSplit) {
  const DecodeCase& c = GetParam();
  std::string whole;
  Utf8ToCp437Decoder().Feed(c.utf8, whole);
  EXPECT_EQ(whole, c.cp437);

  // One decoder takes the whole text, since a new one for each byte would lose the lead bytes
  // already fed.
  Utf8ToCp437Decoder byByte;
  std::string bytes;
  for (char ch : c.utf8) byByte.Feed({&ch, 1}, bytes);
  EXPECT_EQ(bytes, c.cp437) << "byte by byte";

  // Both ends are included, so an empty Feed before or after the text must change nothing.
  for (size_t split = 0; split <= c.utf8.size(); ++split) {
    Utf8ToCp437Decoder decoder;
    std::string out;
    decoder.Feed(std::string_view(c.utf8).substr(0, split), out);
    decoder.Feed(std::string_view(c.utf8).substr(split), out);
    EXPECT_EQ(out, c.cp437) << "split at " << split;
  }
}

// A sequence cut off by another character is dropped and that character kept: in "\xe2\x82"
// "a\xc3" "\xc3\xa9" the first two bytes go when "a" arrives, the lone \xc3 goes when the next
// \xc3 arrives, and "é" gives \x82. Literals are broken before an "a" because it would otherwise
// be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8DecodeTest,
    testing::Values(DecodeCase{"AsciiAndControlKeysPass", "Yes\r\x1b[A\x08\x03",
                               "Yes\r\x1b[A\x08\x03"},
                    DecodeCase{"LettersAndBoxDrawing", "é ñ ß ╔═╗ ░ π",
                               "\x82 \xa4 \xe1 \xc9\xcd\xbb \xb0 \xe3"},
                    DecodeCase{"NoFormInTheCodePageIsDropped", "a€b😀c☺d⌂e", "abcde"},
                    DecodeCase{"StrayContinuationBytes",
                               "\x80\xbf"
                               "a\xc3\xa9\xa9",
                               "a\x82"},
                    DecodeCase{"UnfinishedCharacterBeforeAnother",
                               "\xe2\x82"
                               "a\xc3"
                               "\xc3\xa9",
                               "a\x82"},
                    DecodeCase{"OverlongForms",
                               "\xc0\xaf\xc1\xbf\xe0\x80\xaf\xf0\x80\x80\xaf"
                               "x",
                               "x"},
                    DecodeCase{"SurrogatesAndBeyondTheLastCode",
                               "\xed\xa0\x80\xf4\x90\x80\x80\xf5\xff"
                               "y",
                               "y"},
                    DecodeCase{"UnfinishedAtTheEndWaits", "ok\xe2\x95", "ok"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(Utf8TextTest, EveryCodeComesBackExceptThePicturesOfControlKeys) {
  std::string all, expected;
  for (int code = 0; code < 256; ++code) {
    all += static_cast<char>(code);
    const bool picture = (code >= 1 && code < 32) || code == 127;
    // A control code that is sent as itself comes back, while one sent as a picture is dropped by
    // the decoder. Code 13 stays one byte and is expected; code 1 goes out as the three bytes of
    // "☺" and is not.
    if (!picture || Cp437StreamToUtf8(std::string(1, static_cast<char>(code))).size() == 1) {
      expected += static_cast<char>(code);
    }
  }
  std::string back;
  Utf8ToCp437Decoder().Feed(Cp437StreamToUtf8(all), back);
  EXPECT_EQ(back, expected);
}

// The reference result: each call gets a single code, too short for a block of 64.
std::string CodeByCode(std::string_view text) {
  std::string utf8;
  for (char c : text) utf8 += Cp437StreamToUtf8(std::string(1, c));
  return utf8;
}

// Long texts go through in blocks of 64 codes (on processors that can), plain blocks whole:
// every code at every place of two blocks and a tail, among plain text and among box drawing,
// comes out as it does alone.
TEST(Utf8TextTest, EveryCodeAnywhereInLongTextComesOutAsItDoesAlone) {
  for (const char* background :
       {"Tavolian realm of questions ", "\xc9\xcd\xbb\xb0\xdb\x82\x1b[m"}) {
    std::string base;
    while (base.size() < 130) base += background;
    // 130 is two blocks of 64 and a tail of 2 codes.
    base.resize(130);
    for (int code = 0; code < 256; ++code) {
      for (size_t at = 0; at < base.size(); ++at) {
        std::string text = base;
        text[at] = static_cast<char>(code);
        ASSERT_EQ(Cp437StreamToUtf8(text), CodeByCode(text)) << "code " << code << " at " << at;
      }
    }
  }
}

#if defined(__x86_64__)
TEST(Utf8TextTest, BlocksAreConvertedWhereTheCompilerSaysTheProcessorCan) {
  EXPECT_EQ(platform::HasUtf8BlockConversion(),
            __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2"));
}
#endif

TEST(Utf8TextTest, RandomTextsOfEveryLengthComeOutCodeByCode) {
  // The fixed seed repeats the same texts on each run with the same library, so a failing size can
  // be reproduced.
  std::mt19937 random(437);
  // The longest text, 699 codes, is ten blocks of 64 and a tail of 59.
  for (size_t size = 0; size < 700; ++size) {
    std::string text(size, '\0');
    const int top = size % 2 ? 255 : 127;  // half of them with no code past 127
    for (char& c : text) c = static_cast<char>(std::uniform_int_distribution<>(0, top)(random));
    ASSERT_EQ(Cp437StreamToUtf8(text), CodeByCode(text)) << "size " << size;
  }
}

TEST(Utf8TextTest, ResetForgetsAnUnfinishedCharacter) {
  Utf8ToCp437Decoder decoder;
  std::string out;
  decoder.Feed("\xe2\x95", out);
  decoder.Reset();
  // Without the Reset, \x90 would complete \xe2\x95 to "═" and give \xcd. After it, \x90 is a
  // stray continuation byte and is dropped.
  decoder.Feed("\x90z", out);
  EXPECT_EQ(out, "z");
}

}  // namespace
