// The conversions that every line-oriented drop file uses.
#include "dropfile/text_drop_file.h"

#include <gtest/gtest.h>

namespace {

using dropfile::NumberIn;

struct NumberCase {
  std::string text;
  int16_t asInt16;
  int32_t asInt32;
};

TEST(TextDropFileNumber, ReadsLikeATextToNumberConversion) {
  const NumberCase cases[] = {
      {"2400 BAUD", 2400, 2400},
      {"1:", 1, 1},
      {"", 0, 0},
      {"COM1", 0, 0},
      {"   -12", -12, -12},
      {"+7", 7, 7},
      {"- 5", 0, 0},
      {"2.5", 2, 2},  // halves go to the even neighbour
      {"3.5", 4, 4},
      {"2.51", 3, 3},
      {"-2.7", -3, -3},
      {".9", 1, 1},
      {"12.4x", 12, 12},
      {"1,000", 1, 1},
      {"99999", 32767, 99999},  // beyond the field: clamped into it
      {"-99999", -32768, -99999},
      {"9999999999", 32767, 2147483647},
      {"-9999999999", -32768, -2147483647 - 1},
      {std::string(5000, '9'), 32767, 2147483647},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(NumberIn<int16_t>(c.text), c.asInt16) << '"' << c.text << '"';
    EXPECT_EQ(NumberIn<int32_t>(c.text), c.asInt32) << '"' << c.text << '"';
  }
}

TEST(TextDropFileFlags, YFlagAndPort) {
  EXPECT_EQ(dropfile::YFlag("Y"), -1);
  EXPECT_EQ(dropfile::YFlag("y"), 0);
  EXPECT_EQ(dropfile::YFlag("Y "), 0);
  EXPECT_EQ(dropfile::YFlag("YES"), 0);

  const std::pair<std::string, int16_t> ports[] = {{"COM2:", 2}, {"COM0", 0}, {"COM15", 15},
                                                   {"COM", 0},   {"", 0},     {"X", 0}};
  for (const auto& [text, port] : ports) {
    SessionRecord record;
    dropfile::ReadPort(record, text);
    EXPECT_EQ(record.comPortText, text);
    EXPECT_EQ(record.comPort, port) << text;
  }
}

}  // namespace
