/*
 * Holds the single session record and derives its minute counters from the clock, the door's start
 * minute and the logon minute, which must be set beforehand.
 */
#include "dropfile/session_record.h"

#include <algorithm>

#include "platform/clock.h"

namespace {

SessionRecord record;

// The minute of the day counted on from the door's start minute, past midnight.
int MinuteSinceStartDay(int minuteOfDay) {
  // With a start at 1430, a clock minute of 10 becomes 1450, so 20 minutes have passed.
  return minuteOfDay < record.startMinute ? minuteOfDay + 1440 : minuteOfDay;
}

int16_t MinutesLeftWith(int16_t minutesInDoor) {
  // 60 minutes at entry, an adjustment of 5 and 20 in the door leave 35; overdrawn time gives 0.
  int left = record.minutesAtEntry - record.minutesAdjust - minutesInDoor;
  return static_cast<int16_t>(std::clamp(left, 0, 32767));
}

}  // namespace

SessionRecord& Session() { return record; }

void ResetSession() { record = SessionRecord{}; }

void SetExitCode(int code) { record.exitCode = code; }

int ExitCode() { return record.exitCode; }

void RecomputeTimeCounters() {
  SessionRecord& session = Session();
  int nowMinute = MinuteSinceStartDay(platform::ClockMinuteOfDay());
  session.nowMinute = static_cast<int16_t>(nowMinute);
  session.minutesInDoor = static_cast<int16_t>(nowMinute - session.startMinute);
  int used = nowMinute - session.logonMinute;
  // Negative when logon came before midnight and the door started after it: 10 - 1435 + 1440 = 15.
  if (used < 0) used += 1440;
  session.minutesUsed = static_cast<int16_t>(used);
  session.minutesLeft = MinutesLeftWith(session.minutesInDoor);
}

int16_t MinutesLeftAt(int minuteOfDay) {
  return MinutesLeftWith(
      static_cast<int16_t>(MinuteSinceStartDay(minuteOfDay) - record.startMinute));
}
