// The clock behind one small interface, so that tests can make time run fast, jump, or cross
// midnight. Everything in the door reads the time and sleeps through CurrentClock().
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct LocalTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
  // Sleep, except that the real clock wakes early once fd (-1: none) is readable. A clock that
  // keeps no real time has nothing to wake from and only sleeps.
  virtual void SleepUntilReadable(std::chrono::milliseconds duration, int /*fd*/) {
    Sleep(duration);
  }
};

Clock& CurrentClock();
// Replaces the clock; nullptr puts the system clock back.
void SetClock(Clock* clock);

// The clock as the door reads it: seconds and minutes of the day, times and dates as text.
int32_t SecondsSinceMidnight();
// The same to the millisecond, from one reading of the clock.
int32_t MillisecondsSinceMidnight();
int16_t ClockMinuteOfDay();
// hh:mm as a minute of day: first two characters x 60 + last two characters.
int16_t MinuteOfDay(std::string_view timeText);
// The clock as "hh:mm:ss", its hh:mm, and today as "mm-dd-yyyy".
std::string ClockTimeText();
std::string ClockHoursMinutes();
std::string ClockDateText();
// Seconds from earlier to later, both seconds since midnight, across midnight when later is
// the smaller.
int32_t SecondsBetween(int32_t earlier, int32_t later);

}  // namespace platform
