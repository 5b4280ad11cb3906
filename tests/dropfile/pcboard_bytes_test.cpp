#include "dropfile/pcboard_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run_time_fault.h"

namespace {

struct DayCase {
  int year, month, day;
  int32_t dayNumber;
};

TEST(PcboardBytes, DayNumbersCountFromTheFirstOfJanuary1900) {
  const std::vector<DayCase> cases = {
      {1900, 1, 1, 1},
      {1900, 12, 31, 365},
      {1901, 1, 1, 366},
      {1994, 3, 14, 34406},
      {1996, 2, 28, 35123},
      {1996, 3, 1, 35124},
      {1996, 2, 29, 35124},  // shares its number with 1
                             // March
      {2024, 3, 14, 45364},
      {2079, 6, 5, 65535},
      {1994, 13, 1, 0},
      {1994, 0, 1, 0},
  };
  for (const DayCase& c : cases) {
    EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.dayNumber)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(PcboardBytes, YymmddDates) {
  struct Case {
    std::string yymmdd, date;
    int32_t dayNumber;
  };
  const std::vector<Case> cases = {
      {"940314", "03-14-94", 34406},
      {"000101", "01-01-00", 1},
      {"      ", "  -  -  ", 0},  // no expiration date: no day either
      {"991231", "12-31-99", 36524},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateFromYymmdd(c.yymmdd), c.date);
    EXPECT_EQ(YymmddFromDate(c.date), c.yymmdd);
    EXPECT_EQ(DayNumberOfYymmdd(c.yymmdd), c.dayNumber) << c.yymmdd;
  }
  EXPECT_EQ(YymmddFromDate(""), "");
}

TEST(PcboardBytes, TextFieldsReadWithBlankOrNulPadding) {
  const std::string raw("  JOHN\0\0\0 \0", 11);
  std::vector<uint8_t> record(raw.begin(), raw.end());
  EXPECT_EQ(ReadTrimmedChars(record, 0, record.size()), "JOHN");
  EXPECT_EQ(ReadChars(record, 2, 5), std::string("JOHN\0", 5));
}

TEST(PcboardBytes, StoredTextIsPaddedOrCutAndAnUnchangedFieldKeepsItsBytes) {
  struct Case {
    std::string before, text, after;
  };
  const std::vector<Case> cases = {
      {"ABCDEF", "XY", "XY    "},
      {"ABCDEF", "LONGER TEXT", "LONGER"},
      {std::string("JOHN\0\0", 6), "JOHN", std::string("JOHN\0\0", 6)},
      {" JOHN ", "JOHN", " JOHN "},
      {"JOHN  ", "JANE", "JANE  "},
      {"      ", "", "      "},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> record(c.before.begin(), c.before.end());
    StoreChars(record, 0, record.size(), c.text);
    EXPECT_EQ(std::string(record.begin(), record.end()), c.after) << c.text;
  }
}

TEST(PcboardBytes, NumbersAreLittleEndianAndClampedIntoTheirField) {
  struct Case {
    int64_t value;
    std::vector<uint8_t> int16, uint16;
  };
  const std::vector<Case> cases = {
      {1, {1, 0}, {1, 0}},
      {-1, {0xFF, 0xFF}, {0, 0}},
      {45364, {0xFF, 0x7F}, {0x34, 0xB1}},
      {-40000, {0x00, 0x80}, {0, 0}},
      {70000, {0xFF, 0x7F}, {0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> int16(2), uint16(2);
    StoreInt16(int16, 0, c.value);
    StoreUint16(uint16, 0, c.value);
    EXPECT_EQ(int16, c.int16) << c.value;
    EXPECT_EQ(uint16, c.uint16) << c.value;
  }
  std::vector<uint8_t> int32(4);
  StoreInt32(int32, 0, -2);
  EXPECT_EQ(int32, (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(ReadInt32(int32, 0), -2);
  EXPECT_EQ(ReadInt16(int32, 0), -2);
}

TEST(PcboardBytes, AByteFieldRefusesWhatAByteCannotHold) {
  std::vector<uint8_t> record(1, 7);
  StoreByte(record, 0, 255, 9935);
  EXPECT_EQ(record[0], 255);
  for (int32_t value : {256, -1}) {
    try {
      StoreByte(record, 0, value, 9935);
      ADD_FAILURE() << value << " was stored";
    } catch (const RunTimeFault& fault) {
      EXPECT_EQ(fault.errorNumber, kIllegalFunctionCall);
      EXPECT_EQ(fault.checkpoint, 9935);
    }
  }
}

TEST(PcboardBytes, TwoCharacterFlags) {
  std::vector<uint8_t> record(2);
  StoreFlag2(record, 0, -1);
  EXPECT_EQ(std::string(record.begin(), record.end()), "-1");
  EXPECT_EQ(ReadFlag2(record, 0), -1);
  StoreFlag2(record, 0, 0);
  EXPECT_EQ(std::string(record.begin(), record.end()), " 0");
  EXPECT_EQ(ReadFlag2(record, 0), 0);
}

}  // namespace
