#include "dropfile/session_record.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace {

constexpr int16_t Minute(int hour, int minute) { return static_cast<int16_t>(hour * 60 + minute); }

TEST(RecomputeTimeCounters, CountsTheMinutesOfTheCallAndOfTheDoorAcrossMidnight) {
  struct Case {
    const char* name;
    int16_t logon, start, now;
    int16_t atEntry, adjust;
    int16_t nowMinute, inDoor, used, left;
  };
  const Case cases[] = {
      {"ten minutes in the door", Minute(21, 0), Minute(21, 5), Minute(21, 15), 60, 0,
       Minute(21, 15), 10, 15, 50},
      {"the door entered before midnight", Minute(23, 40), Minute(23, 50), Minute(0, 10), 60, 0,
       Minute(24, 10), 20, 30, 40},
      {"the call began before midnight, the door after it", Minute(23, 50), Minute(0, 5),
       Minute(0, 15), 60, 0, Minute(0, 15), 10, 25, 50},
      {"time taken away by the sysop", Minute(12, 0), Minute(12, 0), Minute(12, 10), 60, 5,
       Minute(12, 10), 10, 10, 45},
      {"time given by the sysop", Minute(12, 0), Minute(12, 0), Minute(12, 10), 60, -15,
       Minute(12, 10), 10, 10, 65},
      {"no time left is none, not less", Minute(12, 0), Minute(12, 0), Minute(13, 30), 60, 0,
       Minute(13, 30), 90, 90, 0},
  };
  FakeClock clock;
  platform::SetClock(&clock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    SessionRecord& s = Session();
    s.logonMinute = c.logon;
    s.startMinute = c.start;
    s.minutesAtEntry = c.atEntry;
    s.minutesAdjust = c.adjust;
    clock.Set(c.now / 60, c.now % 60, 30);
    RecomputeTimeCounters();
    EXPECT_EQ(s.nowMinute, c.nowMinute);
    EXPECT_EQ(s.minutesInDoor, c.inDoor);
    EXPECT_EQ(s.minutesUsed, c.used);
    EXPECT_EQ(s.minutesLeft, c.left);
  }
  platform::SetClock(nullptr);
  ResetSession();
}

TEST(ResetSession, LeavesNothingOfTheLastSession) {
  Session().userName = "JOHN DOE";
  Session().minutesLeft = 30;
  SetExitCode(3);
  ResetSession();
  EXPECT_EQ(Session().userName, "");
  EXPECT_EQ(Session().minutesLeft, 0);
  EXPECT_EQ(ExitCode(), SessionRecord{}.exitCode);
}

}  // namespace
