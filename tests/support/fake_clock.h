// A clock that stands still until a test moves it or the door sleeps: Sleep advances it, so
// pauses and the input loop's waiting cost nothing and time-outs pass at once.
#pragma once

#include <chrono>

#include "platform/clock.h"

class FakeClock : public platform::Clock {
 public:
  explicit FakeClock(int hour = 12, int minute = 0, int second = 0) { Set(hour, minute, second); }

  void Set(int hour, int minute, int second) {
    milliseconds_ = ((hour * 60 + minute) * 60 + second) * 1000LL;
  }
  void Advance(std::chrono::milliseconds duration) { milliseconds_ += duration.count(); }

  platform::LocalTime Now() override {
    long long seconds = (milliseconds_ / 1000) % 86400;
    int days = static_cast<int>(milliseconds_ / 86400000);
    return {1995,
            5,
            14 + days,
            static_cast<int>(seconds / 3600),
            static_cast<int>(seconds / 60 % 60),
            static_cast<int>(seconds % 60),
            static_cast<int>(milliseconds_ % 1000)};
  }
  void Sleep(std::chrono::milliseconds duration) override { Advance(duration); }

 private:
  long long milliseconds_ = 0;
};
