#include "dropfile/session_record.h"

#include <algorithm>

#include "platform/clock.h"

namespace {
SessionRecord record;
}

SessionRecord& Session() { return record; }

void ResetSession() { record = SessionRecord{}; }

void SetExitCode(int code) { record.exitCode = code; }

int ExitCode() { return record.exitCode; }

void RecomputeTimeCounters() {
  SessionRecord& session = Session();
  int nowMinute = platform::ClockMinuteOfDay();
  if (nowMinute < session.startMinute) nowMinute += 1440;
  session.nowMinute = static_cast<int16_t>(nowMinute);
  session.minutesInDoor = static_cast<int16_t>(nowMinute - session.startMinute);
  int used = nowMinute - session.logonMinute;
  if (used < 0) used += 1440;
  session.minutesUsed = static_cast<int16_t>(used);
  int left = session.minutesAtEntry - session.minutesAdjust - session.minutesInDoor;
  session.minutesLeft = static_cast<int16_t>(std::clamp(left, 0, 32767));
}
