// Helpers for the drop-file tests: a clock that stands still and a private directory per test
// (whole files as bytes come from support/file_bytes.h).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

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

}  // namespace text_drop_file_test
