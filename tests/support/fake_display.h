// A local display for tests: keys typed on cue, one per turn of the input loop.
#pragma once

#include <deque>
#include <string>

#include "platform/local_display.h"

class FakeDisplay : public platform::LocalDisplay {
 public:
  void Press(std::string key) { keys_.push_back(std::move(key)); }
  void Refresh() override { ++refreshes; }
  std::string ReadKey() override {
    if (keys_.empty()) return "";
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }
  int KeyboardFd() const override { return -1; }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  bool Attached() const override { return true; }
  bool KeysLeft() const { return !keys_.empty(); }

  int refreshes = 0;
  int suspends = 0;
  int resumes = 0;

 private:
  std::deque<std::string> keys_;
};
