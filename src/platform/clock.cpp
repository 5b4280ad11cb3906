#include "platform/clock.h"

#include <poll.h>

#include <cstdio>
#include <ctime>
#include <thread>

#include "platform/dos_text.h"

namespace platform {
namespace {

class SystemClock : public Clock {
 public:
  LocalTime Now() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The input loop asks several times a turn; the calendar is worked out once a second.
    if (now.tv_sec != second_) {
      localtime_r(&now.tv_sec, &parts_);
      second_ = now.tv_sec;
    }
    const std::tm& parts = parts_;
    return {parts.tm_year + 1900,
            parts.tm_mon + 1,
            parts.tm_mday,
            parts.tm_hour,
            parts.tm_min,
            parts.tm_sec,
            static_cast<int>(now.tv_nsec / 1000000)};
  }
  void Sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
  void SleepUntilReadable(std::chrono::milliseconds duration, int fd) override {
    if (fd < 0) {
      Sleep(duration);
      return;
    }
    // Across signals of other kinds, until the whole duration has passed.
    auto end = std::chrono::steady_clock::now() + duration;
    for (;;) {
      auto left =
          std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      pollfd entry{fd, POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(left.count())) > 0) return;
    }
  }

 private:
  time_t second_ = -1;
  std::tm parts_{};
};

SystemClock systemClock;
Clock* current = &systemClock;

}  // namespace

Clock& CurrentClock() { return *current; }

void SetClock(Clock* clock) { current = clock ? clock : &systemClock; }

int32_t SecondsSinceMidnight() {
  LocalTime now = CurrentClock().Now();
  return now.hour * 3600 + now.minute * 60 + now.second;
}

int32_t MillisecondsSinceMidnight() {
  LocalTime now = CurrentClock().Now();
  return (now.hour * 3600 + now.minute * 60 + now.second) * 1000 + now.millisecond;
}

int16_t ClockMinuteOfDay() {
  LocalTime now = CurrentClock().Now();
  return static_cast<int16_t>(now.hour * 60 + now.minute);
}

int16_t MinuteOfDay(std::string_view timeText) {
  std::string_view hours = timeText.substr(0, 2);
  std::string_view minutes = timeText.size() >= 2 ? timeText.substr(timeText.size() - 2) : "";
  return static_cast<int16_t>(LeadingDigits(hours) * 60 + LeadingDigits(minutes));
}

std::string ClockTimeText() {
  LocalTime now = CurrentClock().Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  return text;
}

std::string ClockHoursMinutes() { return ClockTimeText().substr(0, 5); }

std::string ClockDateText() {
  LocalTime now = CurrentClock().Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month, now.day, now.year);
  return text;
}

int32_t SecondsBetween(int32_t earlier, int32_t later) {
  int32_t difference = later - earlier;
  return difference < 0 ? difference + 86400 : difference;
}

}  // namespace platform
