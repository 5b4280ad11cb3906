// The door's four ways of reading a number, side by side on the texts where they part.
#include "platform/dos_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NumberCase {
  std::string text;
  int64_t leadingDigits;
  int64_t leadingNumber;
  int64_t ignoringBlanks;
  int64_t floating;
};

TEST(DosTextNumbers, EachRuleReadsTheTextsItsFilesHold) {
  const NumberCase cases[] = {
      {"1 2", 1, 1, 12, 1},
      {" 5", 0, 5, 5, 5},
      {"\t5", 0, 0, 5, 5},
      {"- 5", 0, 0, -5, 0},
      {"-5", 0, -5, -5, -5},
      {"+7", 0, 7, 7, 7},
      {"2.5", 2, 2, 2, 2},  // halves go to the even neighbour
      {"3.5", 3, 4, 4, 4},
      {"2.5000000000000000001", 2, 3, 3, 2},  // beyond a double's digits
      {".9", 0, 1, 1, 1},
      {"1e3", 1, 1, 1, 1000},
      {"0x10", 0, 0, 0, 16},
      {"12:30", 12, 12, 12, 12},
      {"2400 BAUD", 2400, 2400, 2400, 2400},
      {"COM1", 0, 0, 0, 0},
      {"inf", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE('"' + c.text + '"');
    EXPECT_EQ(platform::LeadingDigits(c.text), c.leadingDigits);
    EXPECT_EQ(platform::LeadingNumber(c.text), c.leadingNumber);
    EXPECT_EQ(platform::NumberIgnoringBlanks(c.text), c.ignoringBlanks);
    EXPECT_EQ(platform::LeadingFloatingNumber(c.text), c.floating);
  }
}

// However long the digits, the value stays where every field's clamp can take it.
TEST(DosTextNumbers, HugeNumbersStopAtTheCeilingAndClampIntoTheField) {
  constexpr int64_t kCeiling = int64_t{1} << 40;
  std::string nines(5000, '9');
  EXPECT_EQ(platform::LeadingNumber(nines), kCeiling);
  EXPECT_EQ(platform::NumberIgnoringBlanks("- " + nines), -kCeiling);
  EXPECT_EQ(platform::LeadingFloatingNumber("1e300"), kCeiling);
  EXPECT_EQ(platform::LeadingFloatingNumber("-1e300"), -kCeiling);
  EXPECT_EQ(platform::ClampedTo<int16_t>(99999), 32767);
  EXPECT_EQ(platform::ClampedTo<int16_t>(-99999), -32768);
  EXPECT_EQ(platform::ClampedTo<int32_t>(kCeiling), INT32_MAX);
  EXPECT_EQ(platform::ClampedTo<int32_t>(-12), -12);
}

}  // namespace
