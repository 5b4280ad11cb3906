// The door's clock routines: seconds and minutes of the day, dates and times as text, pauses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

int32_t SecondsSinceMidnight();
// Waits n x 18 ticks of 1/18.2 s, servicing nothing.
void Pause(int16_t seconds);
// The clock's minute of day.
int16_t ClockMinuteOfDay();
// hh:mm as a minute of day: first two characters x 60 + last two characters.
int16_t MinuteOfDay(std::string_view timeText);
// The clock as "hh:mm:ss", today as "mm-dd-yyyy".
std::string ClockTimeText();
// The clock's hh:mm.
std::string ClockHoursMinutes();
std::string ClockDateText();
// Seconds from earlier to later, both seconds since midnight, across midnight when later is
// the smaller.
int32_t SecondsBetween(int32_t earlier, int32_t later);
