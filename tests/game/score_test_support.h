// Helpers for the score module's tests: a private working directory, a clock that moves on a
// minute at each reading, and a session with the door's identity filled in.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dropfile/session_record.h"
#include "game/score_file.h"
#include "platform/clock.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace score_test {

// Now() gives the time it holds, moved on by one minute at every call, so that a second
// reading of the clock shows.
class SteppingClock : public platform::Clock {
 public:
  explicit SteppingClock(platform::LocalTime start) : time_(start) {}
  platform::LocalTime Now() override {
    platform::LocalTime now = time_;
    time_.minute = (time_.minute + 1) % 60;
    return now;
  }
  void Sleep(std::chrono::milliseconds) override {}

 private:
  platform::LocalTime time_;
};

inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The names in the directory, sorted.
inline std::vector<std::string> DirectoryNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each test runs in a fresh directory of its own, which is the door's current directory, with
// the door's identity set and a clock standing at 05-14-1995 21:07:45.
class ScoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSession();
    Session().programTitle = "TAVOLIAN TRIVIA";
    Session().programShortName = "TAVOLI";
    platform::SetClock(&clock_);
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    ResetSession();
  }

  ScratchDirectory directory_;
  SteppingClock clock_{{1995, 5, 14, 21, 7, 45}};
};

}  // namespace score_test
