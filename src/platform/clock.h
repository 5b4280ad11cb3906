// The clock behind one small interface, so that tests can make time run fast, jump, or cross
// midnight. Everything in the door reads the time and sleeps through CurrentClock().
#pragma once

#include <chrono>

namespace platform {

struct LocalTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

Clock& CurrentClock();
// Replaces the clock; nullptr puts the system clock back.
void SetClock(Clock* clock);

}  // namespace platform
