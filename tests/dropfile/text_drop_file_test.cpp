// The frame of the line-oriented drop files: the conversions their lines use, the round trip
// and the re-reading that every format instantiates with its own cases, and the reading and
// replacing of the file that they share.
#include "dropfile/text_drop_file.h"

#include <gtest/gtest.h>

#include "platform/run_time_fault.h"
#include "support/unprivileged.h"
#include "text_drop_file_test_support.h"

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

namespace text_drop_file_test {
namespace {

namespace fs = std::filesystem;

TEST_P(RoundTrip, ReadsTheFieldsAndWritesTheFileBack) {
  const RoundTripCase& c = GetParam();
  fs::path companion;
  if (!c.companionName.empty()) {
    companion = directory / c.companionName;
    WriteBytes(companion, Fixture(c.companionFixture + ".txt"));
  }
  fs::path path = PlaceDropFile(c.dropFileName, Fixture(c.fixture + ".txt"));

  ReadDropFile(c.type);
  c.check(Session());
  Session().minutesLeft = 42;
  WriteDropFile(c.type);

  EXPECT_EQ(ReadBytes(path), Fixture(c.fixture + ".expected"));
  if (!companion.empty()) {
    EXPECT_EQ(ReadBytes(companion), Fixture(c.companionFixture + ".txt"));
  }
}

// A file written back reads as the record it was written from, names and dates included.
TEST_P(Reread, GivesTheSameRecord) {
  const RereadCase& c = GetParam();
  const TextFormat& format = *DropFileKindOf(c.type).text;
  std::vector<std::string> lines = Lines(Fixture(c.fixture + ".txt"), "\r\n");
  lines[c.line] = c.text;
  SessionRecord read;
  read.dropFilePath = "DORINFO2.DEF";
  SessionRecord again = read;
  format.parse(Joined(lines), read);
  EXPECT_EQ(read.*c.field, c.value);
  read.minutesLeft = read.minutesAtEntry;  // no time has passed

  std::string written = format.contents(read);
  EXPECT_EQ(Lines(written, "\r\n").at(c.line), c.writtenLine.empty() ? c.value : c.writtenLine);
  format.parse(written, again);
  again.minutesLeft = again.minutesAtEntry;
  EXPECT_TRUE(again == read);
  EXPECT_EQ(format.contents(again), written);
}

// A drop file of garbage is read only as far as any real one could reach.
TEST_F(TextDropFileTest, AHugeFileIsNotReadWhole) {
  std::string garbage(8 << 20, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(128 + i % 128);
  PlaceDropFile("DOOR.SYS", "COM1:\r\n" + garbage);
  ReadDropFile(DropFileType::kDoorSys);
  EXPECT_GT(Session().connectSpeed.size(), 0u);
  EXPECT_LT(Session().connectSpeed.size(), 1u << 20);
  EXPECT_EQ(Session().userName, "");
}

// The writers share one way of replacing the file; DOOR.SYS stands for all of them here.
TEST_F(TextDropFileTest, ReadOnlyDirectoryKeepsTheOldFile) {
  fs::path path = PlaceDropFile("DOOR.SYS", "OLD\r\n");
  fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec);
  std::string outcome = AsUnprivilegedUser({directory, path}, [] {
    try {
      WriteDropFile(DropFileType::kDoorSys);
      return std::string("no fault");
    } catch (const RunTimeFault& fault) {
      return "error " + std::to_string(fault.errorNumber) + " at " +
             std::to_string(fault.checkpoint);
    }
  });
  EXPECT_EQ(outcome, "error 70 at 9919");
  EXPECT_EQ(ReadBytes(path), "OLD\r\n");
}

}  // namespace
}  // namespace text_drop_file_test
