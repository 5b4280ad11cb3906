/*
 * Feeds characters and ncurses key codes to a KeyDecoder and checks the keys that NextKey hands
 * back. A key with no character of its own is a two-byte string, a zero and then its scan code; an
 * empty string means that nothing is ready yet. The tests pass the time in with each call instead
 * of sleeping, so both sides of the escape delay can be tried exactly. Byte sequences run through
 * one parameterized test, while timing, characters beyond ASCII, key codes and the full buffer
 * have tests of their own.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>
#include <ncurses.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::KeyDecoder;

const KeyDecoder::TimePoint kStart{};

// The braces build the string from two chars. A C string literal would end at the leading zero and
// give an empty string, which here means "no key".
std::string Scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

// Each byte goes in as a character of its own. Without the cast, a byte from 0x80 up would turn
// negative where char is signed.
void FeedBytes(KeyDecoder& decoder, std::string_view bytes, KeyDecoder::TimePoint now) {
  for (char c : bytes) decoder.FeedCharacter(static_cast<unsigned char>(c), now);
}

// Stops at the first empty key, which is also what an ESC still inside its delay gives; that ESC
// stays in the decoder for a later call.
std::vector<std::string> Drain(KeyDecoder& decoder, KeyDecoder::TimePoint now) {
  std::vector<std::string> keys;
  for (std::string key = decoder.NextKey(now); !key.empty(); key = decoder.NextKey(now)) {
    keys.push_back(key);
  }
  return keys;
}

// The name becomes the end of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct SequenceCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> keys;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class KeySequenceTest : public testing::TestWithParam<SequenceCase> {};

// Whole, and split at every offset with the keys read in between (the halves arriving within
// the escape delay): the same keys; and a lone trailing ESC only once the delay has passed.
TEST_P(KeySequenceTest, GivesThePcKeysHoweverTheBytesArrive) {
  const SequenceCase& c = GetParam();
  // The range includes both ends: split 0 and split size() feed the whole text in one go.
  for (size_t split = 0; split <= c.bytes.size(); ++split) {
    KeyDecoder decoder;
    FeedBytes(decoder, std::string_view(c.bytes).substr(0, split), kStart);
    // At 5 ms an ESC from the first half is still waiting, so it must not come out here; the
    // second half may yet make it a longer key.
    std::vector<std::string> keys = Drain(decoder, kStart + 5ms);
    FeedBytes(decoder, std::string_view(c.bytes).substr(split), kStart + 10ms);
    // The full delay is counted from the second half's arrival, so even an ESC that came as the
    // last byte is due.
    for (const std::string& key : Drain(decoder, kStart + 10ms + KeyDecoder::kEscapeDelay)) {
      keys.push_back(key);
    }
    EXPECT_EQ(keys, c.keys) << "split at " << split;
  }
}

// Literals such as "\x1b" "a" are split because a hex escape takes in every hex digit that
// follows: "\x1ba" would be one escape and not ESC and a. In the last case ESC O could still begin
// a function key, so only the delay settles it as ALT-O.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeySequenceTest,
    testing::Values(
        SequenceCase{"PlainCharacters", "aZ1 ", {"a", "Z", "1", " "}},
        SequenceCase{"EnterAndBackspace", "\r\n\x7f\b", {"\r", "\r", "\b", "\b"}},
        SequenceCase{"LoneEscape", "\x1b", {"\x1b"}},
        SequenceCase{"DoubleEscape", "\x1b\x1b", {"\x1b", "\x1b"}},
        SequenceCase{"AltLetters",
                     "\x1bx\x1bN\x1bq\x1b"
                     "a\x1bm",
                     {Scan(0x2D), Scan(0x31), Scan(0x10), Scan(0x1E), Scan(0x32)}},
        SequenceCase{"AltDigits",
                     "\x1b"
                     "1\x1b"
                     "0",
                     {Scan(0x78), Scan(0x81)}},
        SequenceCase{"EscapeThenEnter", "\x1b\r", {"\x1b", "\r"}},
        SequenceCase{"CursorKeysBothForms",
                     "\x1b[A\x1bOB\x1b[C\x1bOD",
                     {Scan(0x48), Scan(0x50), Scan(0x4D), Scan(0x4B)}},
        SequenceCase{"ModifiedKeysComeOutPlain", "\x1b[1;5A\x1b[1;2P", {Scan(0x48), Scan(0x3B)}},
        SequenceCase{"TerminalReportsAreNoKeys",
                     "\x1b[12;40R\x1b[?64;1;2c\x1b[>41;330;0c\x1b[?5;1;1R\x1b[I\x1b[Ox",
                     {"x"}},
        SequenceCase{"FunctionKeys",
                     "\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[[A\x1b[[E",
                     {Scan(0x3B), Scan(0x3E), Scan(0x3F), Scan(0x44), Scan(0x3B), Scan(0x3F)}},
        SequenceCase{"EditingKeys",
                     "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[H\x1b[F",
                     {Scan(0x47), Scan(0x52), Scan(0x53), Scan(0x4F), Scan(0x49), Scan(0x51),
                      Scan(0x47), Scan(0x4F)}},
        SequenceCase{"ApplicationKeypad", "\x1bOp\x1bOy\x1bOM\x1bOk", {"0", "9", "\r", "+"}},
        SequenceCase{"UnknownSequencesAreDropped", "\x1b[99~\x1b[?1;2cq", {"q"}},
        SequenceCase{"LoneAltO", "\x1bO", {Scan(0x18)}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

TEST(KeyDecoderTest, EscapeWaitsForTheDelayThenCountsAlone) {
  KeyDecoder decoder;
  decoder.FeedCharacter(27, kStart);
  EXPECT_EQ(decoder.NextKey(kStart + 10ms), "");
  EXPECT_EQ(decoder.NextKey(kStart + KeyDecoder::kEscapeDelay), "\x1b");

  decoder.FeedCharacter(27, kStart);
  decoder.FeedCharacter('x', kStart + 10ms);
  EXPECT_EQ(decoder.NextKey(kStart + 10ms), Scan(0x2D));  // ALT-X

  // NextKey is not called between the two characters, so the decoder has to go by their arrival
  // times and not by when it is read.
  decoder.FeedCharacter(27, kStart);
  decoder.FeedCharacter('x', kStart + 40ms);  // too late: ESC, then x
  EXPECT_EQ(Drain(decoder, kStart + 40ms), (std::vector<std::string>{"\x1b", "x"}));
}

TEST(KeyDecoderTest, CharactersBeyondAsciiAreTheirCodePage437Bytes) {
  KeyDecoder decoder;
  decoder.FeedCharacter(U'é', kStart);
  decoder.FeedCharacter(U'€', kStart);  // not on the PC: dropped
  // A zero character comes out as a two-byte key, as a lone zero could be taken for the start of
  // one.
  decoder.FeedCharacter(0, kStart);
  EXPECT_EQ(Drain(decoder, kStart), (std::vector<std::string>{"\x82", Scan(0x03)}));
}

TEST(KeyDecoderTest, CursesKeyCodes) {
  struct Case {
    int keyCode;
    std::string key;
  };
  const std::vector<Case> cases = {
      {KEY_F(1), Scan(0x3B)}, {KEY_F(3), Scan(0x3D)},  {KEY_F(5), Scan(0x3F)},
      {KEY_F(8), Scan(0x42)}, {KEY_F(10), Scan(0x44)}, {KEY_UP, Scan(0x48)},
      {KEY_DOWN, Scan(0x50)}, {KEY_LEFT, Scan(0x4B)},  {KEY_RIGHT, Scan(0x4D)},
      {KEY_HOME, Scan(0x47)}, {KEY_PPAGE, Scan(0x49)}, {KEY_NPAGE, Scan(0x51)},
      {KEY_IC, Scan(0x52)},   {KEY_DC, Scan(0x53)},    {KEY_ENTER, "\r"},
      {KEY_BACKSPACE, "\b"},  {KEY_END, Scan(0x4F)},   {KEY_A1, Scan(0x47)},
  };
  for (const Case& c : cases) {
    // A fresh decoder for each code keeps a leftover key from answering for the next case; the
    // second NextKey shows that one code gives one key.
    KeyDecoder decoder;
    decoder.FeedKeyCode(c.keyCode);
    EXPECT_EQ(decoder.NextKey(kStart), c.key) << c.keyCode;
    EXPECT_EQ(decoder.NextKey(kStart), "");
  }
  KeyDecoder decoder;
  decoder.FeedKeyCode(KEY_MOUSE);  // not a PC key
  EXPECT_EQ(decoder.NextKey(kStart), "");
}

TEST(KeyDecoderTest, AKeyCodeEndsAPendingEscape) {
  KeyDecoder decoder;
  decoder.FeedCharacter(27, kStart);
  decoder.FeedKeyCode(KEY_UP);
  // Drained at kStart, with no time gone by, so it is the key code that releases the ESC, and the
  // ESC still comes first.
  EXPECT_EQ(Drain(decoder, kStart), (std::vector<std::string>{"\x1b", Scan(0x48)}));
}

TEST(KeyDecoderTest, AFullBufferDropsFurtherKeys) {
  KeyDecoder decoder;
  // This needs kBufferedKeys to be no more than 100; otherwise the buffer never fills.
  for (int i = 0; i < 100; ++i) decoder.FeedCharacter('a', kStart);
  EXPECT_EQ(Drain(decoder, kStart).size(), KeyDecoder::kBufferedKeys);
}

}  // namespace
