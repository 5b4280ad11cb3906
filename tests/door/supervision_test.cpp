#include "door/supervision.h"

#include <gtest/gtest.h>

#include <string>

#include "door/get_input.h"
#include "platform/clock.h"
#include "platform/run_time_fault.h"
#include "platform/serial_port.h"
#include "support/door_fixture.h"

namespace {

// The session ends in EndSession; GTUSER.BBS sessions write nothing back, so no file is needed.
class SupervisionTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    Session().dropFileType = DropFileType::kGtUserBbs;
    Session().bbsName = "Test BBS";
    Session().programTitle = "TAVOLIAN TRIVIA";
    platform::InstallCarrierLossHandler(HandleCarrierLoss);
    platform::ArmCarrierLoss();
  }
  void TearDown() override {
    platform::DisarmCarrierLoss();
    DoorFixture::TearDown();
  }

  // Runs CheckTime and gives the exit code when it ended the session, -1 when it returned.
  int CheckTimeEnds(int32_t& lastKeyTime) {
    try {
      CheckTime(lastKeyTime);
    } catch (const ProgramExit& end) {
      return end.exitCode;
    }
    return -1;
  }
};

TEST_F(SupervisionTest, KeyboardTimeoutAfterThreeHundredSecondsOfIdleness) {
  clock.Set(12, 10, 0);
  int32_t lastKeyTime = platform::SecondsSinceMidnight() - 299;
  EXPECT_EQ(CheckTimeEnds(lastKeyTime), -1) << "299 seconds are not yet too long";
  EXPECT_EQ(Session().keyboardTimeoutSeconds, 300);

  lastKeyTime = platform::SecondsSinceMidnight() - 301;
  EXPECT_EQ(CheckTimeEnds(lastKeyTime), 0);
  const std::string& sent = caller.Sent();
  size_t line = sent.find("Keyboard timeout after 5.0 minutes . . .");
  ASSERT_NE(line, std::string::npos) << sent;
  EXPECT_NE(sent.find('\a', line), std::string::npos) << "with a bell";
  EXPECT_NE(sent.find("Thank you for using", line), std::string::npos) << "then the goodbye";
}

TEST_F(SupervisionTest, TimeExpiresWhenOneMinuteIsLeft) {
  for (int16_t minutesLeft : {2, 1, 0}) {
    SCOPED_TRACE(minutesLeft);
    FakeConnection line;
    platform::SetConnection(&line);
    Session().minutesLeft = minutesLeft;
    int32_t lastKeyTime = platform::SecondsSinceMidnight();
    int code = CheckTimeEnds(lastKeyTime);
    bool expired = line.Sent().find("Sorry, but your time has expired!") != std::string::npos;
    EXPECT_EQ(expired, minutesLeft < 2);
    EXPECT_EQ(code, minutesLeft < 2 ? 0 : -1);
    platform::SetConnection(nullptr);
  }
}

TEST_F(SupervisionTest, IdleRefreshReopensThePortOnlyInItsWindowsAndNotLocally) {
  struct Case {
    const char* name;
    int idleSeconds;
    const char* connectSpeed;
    int16_t localMode;
    int closes;
  };
  for (const Case& c :
       {Case{"49 s", 49, "38400", 0, 0}, Case{"50 s", 50, "38400", 0, 1},
        Case{"55 s", 55, "38400", 0, 1}, Case{"56 s", 56, "38400", 0, 0},
        Case{"112 s", 112, "38400", 0, 1}, Case{"local session", 52, "LOCAL", 1, 0}}) {
    SCOPED_TRACE(c.name);
    caller.closeCount = 0;
    Session().connectSpeed = c.connectSpeed;
    Session().localMode = c.localMode;
    clock.Set(12, 10, 0);
    int32_t lastKeyTime = platform::SecondsSinceMidnight() - c.idleSeconds;
    EXPECT_EQ(CheckTimeEnds(lastKeyTime), -1);
    EXPECT_EQ(caller.closeCount, c.closes);
    if (c.closes > 0) {
      EXPECT_TRUE(platform::CarrierLossArmed()) << "armed again after the re-open";
      EXPECT_EQ(Session().localMode, 0);
    }
  }
}

// A caller who has already gone is not kept waiting through the refresh's two seconds.
TEST_F(SupervisionTest, IdleRefreshOfACallerWhoHasGoneEndsAtOnce) {
  caller.DropCarrier();
  clock.Set(12, 10, 0);
  int32_t lastKeyTime = platform::SecondsSinceMidnight() - 52;
  EXPECT_EQ(CheckTimeEnds(lastKeyTime), 0);
  EXPECT_EQ(caller.closeCount, 1) << "closed once, at the end, without a refresh";
  EXPECT_EQ(LocalRow(10), std::string(19, ' ') + "Carrier lost ... Loading Test BBS");
  platform::LocalTime now = clock.Now();
  EXPECT_EQ(now.minute * 60 + now.second, 600) << "no pause";
}

TEST_F(SupervisionTest, CarrierLossShowsTheLocalMessageOnlyWhenTheDisplayIsOn) {
  for (int16_t display : {-1, 0}) {
    SCOPED_TRACE(display);
    platform::Screen().Reset();
    Session().screenDisplay = display;
    caller.DropCarrier();
    EXPECT_THROW(HandleCarrierLoss(), ProgramExit);
    bool shown = LocalRow(10).find("Carrier lost ...") != std::string::npos;
    EXPECT_EQ(shown, display == -1);
  }
}

}  // namespace

// The menu prompt gives up after 160 seconds and is asked again; a caller who has gone away
// from the keyboard is still let go 300 seconds after the last key.
TEST_F(SupervisionTest, AnIdleCallerAtARepeatedPromptIsTimedOut) {
  clock.Set(12, 10, 0);
  int32_t lastKey = platform::SecondsSinceMidnight();
  int prompts = 0;
  try {
    for (; prompts < 5; ++prompts) {
      GetInput({.maxLength = 1,
                .timeoutSeconds = 160,
                .autoReturn = true,
                .promptForeground = 7,
                .promptRow = 19,
                .promptColumn = 3});
      ASSERT_EQ(Session().inputText, "-1");
    }
  } catch (const ProgramExit& end) {
    EXPECT_EQ(end.exitCode, 0);
  }
  EXPECT_EQ(prompts, 1) << "timed out during the second prompt";
  EXPECT_NE(caller.Sent().find("Keyboard timeout after 5.0 minutes . . ."), std::string::npos);
  int32_t idle = platform::SecondsSinceMidnight() - lastKey;
  EXPECT_GE(idle, 300);
  EXPECT_LE(idle, 310);

  // A key typed at the prompt starts the count again.
  clock.Set(12, 20, 0);
  platform::SetConnection(&caller);
  caller.ClearSent();
  platform::ArmCarrierLoss();
  caller.Type("x");
  GetInput({.maxLength = 1,
            .timeoutSeconds = 160,
            .autoReturn = true,
            .promptForeground = 7,
            .promptRow = 19,
            .promptColumn = 3});
  EXPECT_EQ(Session().inputText, "x");
  GetInput({.maxLength = 1,
            .timeoutSeconds = 160,
            .autoReturn = true,
            .promptForeground = 7,
            .promptRow = 19,
            .promptColumn = 3});
  EXPECT_EQ(Session().inputText, "-1");
  EXPECT_EQ(caller.Sent().find("Keyboard timeout"), std::string::npos);
}

// A clock whose sleeping drops the caller's line once a given time has been slept away.
class LineDroppingClock : public FakeClock {
 public:
  LineDroppingClock(FakeConnection& line, std::chrono::milliseconds after)
      : FakeClock(12, 10, 0), line_(line), left_(after) {}
  void Sleep(std::chrono::milliseconds duration) override {
    FakeClock::Sleep(duration);
    left_ -= duration;
    if (left_.count() <= 0) line_.DropCarrier();
  }

 private:
  FakeConnection& line_;
  std::chrono::milliseconds left_;
};

// The refresh's two seconds are no time in which a hang-up goes unnoticed.
TEST_F(SupervisionTest, AHangUpDuringTheIdleRefreshEndsTheSessionAtOnce) {
  LineDroppingClock dropping(caller, std::chrono::milliseconds(300));
  platform::SetClock(&dropping);
  int32_t lastKeyTime = platform::SecondsSinceMidnight() - 52;
  EXPECT_EQ(CheckTimeEnds(lastKeyTime), 0);
  EXPECT_NE(LocalRow(10).find("Carrier lost ..."), std::string::npos);
  platform::LocalTime now = dropping.Now();
  EXPECT_EQ(now.minute * 60 + now.second, 600) << "ended within the second of the hang-up";
  platform::SetClock(&clock);
}
