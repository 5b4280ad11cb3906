#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/fake_clock.h"

namespace {

using namespace std::chrono_literals;

TEST(MinuteOfDay, TakesTheHoursFromTheFirstTwoCharactersAndTheMinutesFromTheLastTwo) {
  struct Case {
    const char* text;
    int16_t minute;
  };
  const Case cases[] = {
      {"00:00", 0}, {"21:00", 1260}, {"23:59", 1439}, {"9:05", 545}, {"21:00:30", 1290}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::MinuteOfDay(c.text), c.minute) << c.text;
}

TEST(SecondsBetween, CountsForwardAcrossMidnight) {
  struct Case {
    int32_t earlier;
    int32_t later;
    int32_t seconds;
  };
  const Case cases[] = {
      {100, 160, 60}, {5, 5, 0}, {86399, 0, 1}, {86390, 10, 20}, {43200, 43199, 86399},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::SecondsBetween(c.earlier, c.later), c.seconds)
        << c.earlier << " to " << c.later;
  }
}

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetClock(&clock); }
  void TearDown() override { platform::SetClock(nullptr); }
  FakeClock clock{9, 5, 7};  // 14 May 1995
};

TEST_F(ClockTest, ReadsOneMomentAsTheDoorWritesIt) {
  clock.Advance(250ms);
  EXPECT_EQ(platform::ClockTimeText(), "09:05:07");
  EXPECT_EQ(platform::ClockHoursMinutes(), "09:05");
  EXPECT_EQ(platform::ClockDateText(), "05-14-1995");
  EXPECT_EQ(platform::ClockMinuteOfDay(), 545);
  EXPECT_EQ(platform::SecondsSinceMidnight(), 32707);
  EXPECT_EQ(platform::MillisecondsSinceMidnight(), 32707250);
}

TEST_F(ClockTest, MidnightStartsTheDayAfresh) {
  clock.Set(23, 59, 59);
  int32_t before = platform::SecondsSinceMidnight();
  clock.Advance(2s);
  EXPECT_EQ(platform::ClockTimeText(), "00:00:01");
  EXPECT_EQ(platform::ClockDateText(), "05-15-1995");
  EXPECT_EQ(platform::ClockMinuteOfDay(), 0);
  EXPECT_EQ(platform::MillisecondsSinceMidnight(), 1000);
  EXPECT_EQ(platform::SecondsBetween(before, platform::SecondsSinceMidnight()), 2);
}

TEST(SetClock, NullptrPutsTheSystemClockBack) {
  FakeClock fake(3, 0, 0);
  platform::SetClock(&fake);
  EXPECT_EQ(&platform::CurrentClock(), &fake);
  platform::SetClock(nullptr);
  EXPECT_NE(&platform::CurrentClock(), &fake);
}

}  // namespace
