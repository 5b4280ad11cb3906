#include "door/clock_time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "door/supervision.h"
#include "platform/clock.h"
#include "platform/local_display.h"
#include "platform/serial_port.h"

namespace {

int LeadingNumber(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

int32_t SecondsSinceMidnight() {
  platform::LocalTime now = platform::CurrentClock().Now();
  return now.hour * 3600 + now.minute * 60 + now.second;
}

void Pause(int16_t seconds) {
  if (seconds <= 0) return;
  platform::Display().Refresh();
  // 18 ticks of the PC timer per counted second, 18.2 ticks a second. A caller who hangs up
  // cuts the pause short, so that the door can give the node back at once: nothing reads the
  // connection meanwhile, so each slice asks the kit whether the caller is still there. While
  // the carrier-loss event is disarmed (the log-off's own hang-up) the pause keeps its full
  // length, which the modem needs.
  auto left = std::chrono::milliseconds(seconds * 18 * 10000 / 182);
  constexpr auto kSlice = std::chrono::milliseconds(50);
  auto callerGone = [] {
    return platform::CarrierLossRaised() ||
           (CarrierLossArmed() && platform::PortCarrierLost() != 0);
  };
  while (left.count() > 0 && !callerGone()) {
    auto slice = std::min(left, std::chrono::milliseconds(kSlice));
    platform::CurrentClock().Sleep(slice);
    left -= slice;
  }
}

int16_t ClockMinuteOfDay() {
  platform::LocalTime now = platform::CurrentClock().Now();
  return static_cast<int16_t>(now.hour * 60 + now.minute);
}

int16_t MinuteOfDay(std::string_view timeText) {
  std::string_view hours = timeText.substr(0, 2);
  std::string_view minutes = timeText.size() >= 2 ? timeText.substr(timeText.size() - 2) : "";
  return static_cast<int16_t>(LeadingNumber(hours) * 60 + LeadingNumber(minutes));
}

std::string ClockTimeText() {
  platform::LocalTime now = platform::CurrentClock().Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  return text;
}

std::string ClockHoursMinutes() { return ClockTimeText().substr(0, 5); }

std::string ClockDateText() {
  platform::LocalTime now = platform::CurrentClock().Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month, now.day, now.year);
  return text;
}

int32_t SecondsBetween(int32_t earlier, int32_t later) {
  int32_t difference = later - earlier;
  return difference < 0 ? difference + 86400 : difference;
}
