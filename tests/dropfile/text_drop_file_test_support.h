// Helpers for the drop-file tests: a clock that stands still, a private directory per test
// (whole files as bytes come from support/file_bytes.h) and the two tests that every
// line-oriented format instantiates with its own cases: the round trip of a fixture through the
// file and the re-reading of a file written back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "dropfile/drop_files.h"
#include "dropfile/session_record.h"
#include "platform/clock.h"
#include "support/file_bytes.h"

namespace text_drop_file_test {

// Stands at the time it is given; sleeping costs nothing but is counted.
class StillClock : public platform::Clock {
 public:
  platform::LocalTime Now() override { return time; }
  void Sleep(std::chrono::milliseconds duration) override { slept += duration; }

  platform::LocalTime time{1995, 5, 14, 21, 7, 45};
  std::chrono::milliseconds slept{0};
};

inline std::string Fixture(const std::string& name) {
  return ReadBytes(std::filesystem::path(TAVOLI_FIXTURES) / "dropfile" / "fixtures" / name);
}

// A fresh record, the still clock and an empty directory of the test's own.
class TextDropFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tavoli-dropfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    ResetSession();
    platform::SetClock(&clock);
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(directory);
  }

  // Puts the bytes into the directory under the name and points dropFilePath at it.
  std::filesystem::path PlaceDropFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = directory / name;
    WriteBytes(path, bytes);
    Session().dropFilePath = path.string();
    return path;
  }

  StillClock clock;
  std::filesystem::path directory;
};

// The text split at end, which every line of it carries.
inline std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t stop = text.find(end, start);
    lines.push_back(text.substr(start, stop - start));
    start = stop + end.size();
  }
  return lines;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A fixture read into the session, its fields checked, and the file written back.
struct RoundTripCase {
  std::string name;
  std::string fixture;       // <fixture>.txt is read, <fixture>.expected is what is written
  std::string dropFileName;  // the name in the drop-file directory
  DropFileType type;
  void (*check)(const SessionRecord& session);
  std::string companionName = "";  // another drop file read with it, never written
  std::string companionFixture = "";
};

class RoundTrip : public TextDropFileTest, public ::testing::WithParamInterface<RoundTripCase> {};

// One line of a fixture replaced, parsed, written and parsed again.
struct RereadCase {
  std::string name;
  std::string fixture;
  size_t line;  // 0-based
  std::string text;
  DropFileType type;
  std::string SessionRecord::*field;
  std::string value;             // the field as read
  std::string writtenLine = "";  // the line as written back, when it is not value
};

class Reread : public TextDropFileTest, public ::testing::WithParamInterface<RereadCase> {};

// DOOR.SYS stands for DOOR.SYS, DORINFO for DORINFO1.DEF.
inline std::string ExampleFileName(const DropFileKind& kind) {
  return std::string(kind.name) + (kind.nameInLastTwelve ? "1.DEF" : "");
}

}  // namespace text_drop_file_test
