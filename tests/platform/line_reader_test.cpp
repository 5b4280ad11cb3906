/*
 * Writes small files into a scratch directory and reads them back through LineReader with many
 * buffer sizes, since where one read ends must not show in the lines. ReadAll gathers the lines
 * and checks the numbering and the end state on the way. SplitLines serves as the reference for
 * what ends a line.
 */
#include "platform/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/scratch_directory.h"

namespace {

// The two vectors run in step: cut[i] tells whether lines[i] was shortened.
struct ReadLines {
  std::vector<std::string> lines;
  std::vector<bool> cut;
};

ReadLines ReadAll(const std::string& name, size_t maxLineBytes, size_t bufferBytes) {
  platform::LineReader reader(name, maxLineBytes, bufferBytes);
  EXPECT_TRUE(reader.IsOpen());
  ReadLines read;
  for (std::string line; reader.ReadLine(line);) {
    // Checked before the push, so the first line must be number 1.
    EXPECT_EQ(reader.LineNumber(), read.lines.size() + 1);
    read.lines.push_back(line);
    read.cut.push_back(reader.LineCut());
  }
  EXPECT_TRUE(reader.AtEnd());
  return read;
}

// Every buffer size, down to one byte, splits the lines as SplitLines does, a CR LF falling
// across two reads included.
TEST(LineReaderTest, SplitsAsSplitLinesDoesWhateverTheBufferSize) {
  ScratchDirectory directory;
  for (const std::string text :
       {"", "a", "a\r\nb", "a\r\nb\r\n", "a\nb\rc\r\n", "\r\n\r\n", "a\n\rb", "a\r\r\nb\n\n", "a\r",
        "one\rtwo\rthree\r", "\r", "\n"}) {
    directory.Write("TEXT.DAT", text);
    // With "a\r\nb" and a buffer of 2 the reads are "a\r" and "\nb": the LF must not count as a
    // second line end.
    for (size_t bufferBytes : {1, 2, 3, 5, 65536}) {
      SCOPED_TRACE(testing::PrintToString(text) + " buffer " + std::to_string(bufferBytes));
      EXPECT_EQ(ReadAll("TEXT.DAT", 100, bufferBytes).lines, platform::SplitLines(text));
    }
  }
}

TEST(LineReaderTest, CutsALongLineAtTheLimitAndGoesOnAfterIt) {
  ScratchDirectory directory;
  directory.Write("TEXT.DAT", "12345\r\n123456\r\n" + std::string(100000, 'x') + "\nlast");
  // With 6 the first read ends between the CR and the LF, with 7 just after them. "12345" fits the
  // limit exactly and is not cut; "123456" loses its 6, which must not turn up as a line of its
  // own.
  for (size_t bufferBytes : {1, 4, 6, 7, 65536}) {
    SCOPED_TRACE("buffer " + std::to_string(bufferBytes));
    ReadLines read = ReadAll("text.dat", 5, bufferBytes);
    EXPECT_EQ(read.lines, (std::vector<std::string>{"12345", "12345", "xxxxx", "last"}));
    EXPECT_EQ(read.cut, (std::vector<bool>{false, true, true, false}));
  }
}

TEST(LineReaderTest, AMissingFileHasNoLines) {
  ScratchDirectory directory;
  platform::LineReader reader("MISSING.DAT", 10);
  EXPECT_FALSE(reader.IsOpen());
  // The end is reported before any read, so a loop on AtEnd stops at once.
  EXPECT_TRUE(reader.AtEnd());
  std::string line;
  EXPECT_FALSE(reader.ReadLine(line));
  EXPECT_FALSE(platform::ReadFirstLines("MISSING.DAT", 3, 10));
}

TEST(LineReaderTest, ReadFirstLinesStopsAtItsCount) {
  ScratchDirectory directory;
  directory.Write("TEXT.DAT", "one\r\ntwo\r\n" + std::string(50, 'x') + "\r\nfour\r\n");
  std::optional<platform::BoundedLines> read = platform::ReadFirstLines("TEXT.DAT", 2, 10);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->lines, (std::vector<std::string>{"one", "two"}));
  // The long third line lies beyond the count, so it does not set the flag.
  EXPECT_FALSE(read->cut);
  read = platform::ReadFirstLines("TEXT.DAT", 10, 10);
  EXPECT_EQ(read->lines, (std::vector<std::string>{"one", "two", "xxxxxxxxxx", "four"}));
  EXPECT_TRUE(read->cut);
}

}  // namespace
