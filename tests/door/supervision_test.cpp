#include "door/supervision.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "door/get_input.h"
#include "platform/clock.h"
#include "platform/local_display.h"
#include "platform/run_time_fault.h"
#include "platform/send_wait.h"
#include "platform/serial_port.h"
#include "screen/print_text.h"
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

// How long the input loop sleeps, and the caller who stops taking the door's output.
using namespace std::chrono_literals;

constexpr int32_t At(int hour, int minute, int second) {
  return hour * 3600 + minute * 60 + second;
}

// The same session with the keyboard time-out set; Restart begins a new one with a new caller,
// for the next case of a table.
class SupervisionWaitTest : public SupervisionTest {
 protected:
  void SetUp() override {
    SupervisionTest::SetUp();
    Session().keyboardTimeoutSeconds = 300;
  }
  void Restart() {
    caller = FakeConnection();
    platform::Screen().Reset();
    SetUp();
  }
};

// The fake clock, noting the moments at which the door begins a pause: it pauses in slices of
// 50 ms and waits for keys in other lengths.
class PauseNotingClock : public FakeClock {
 public:
  void Sleep(std::chrono::milliseconds duration) override {
    if (duration == 50ms && last_ != 50ms) {
      platform::LocalTime now = Now();
      pauseStarts.push_back(now.minute * 60 + now.second);
    }
    last_ = duration;
    FakeClock::Sleep(duration);
  }
  std::vector<int> pauseStarts;  // minutes and seconds of the hour

 private:
  std::chrono::milliseconds last_{0};
};

TEST_F(SupervisionWaitTest, TheLongestWaitEndsJustPastTheNextCheck) {
  struct Case {
    const char* name;
    int32_t now;  // seconds since midnight
    int milliseconds;
    int32_t lastKey;
    int32_t promptStart;
    int32_t promptTimeout;
    bool console;
    int16_t minutesLeft;
    std::chrono::milliseconds wait;
  };
  const Case cases[] = {
      {"at the menu: the half-minute status line", At(12, 0, 10), 250, At(12, 0, 5), 0, 0, false,
       60, 19751ms},
      {"at the menu: the idle refresh window opens", At(12, 0, 31), 0, At(11, 59, 50), 0, 0, false,
       60, 9001ms},
      {"in the idle refresh window: every tick", At(12, 0, 52), 400, At(12, 0, 0), 0, 0, false, 60,
       100ms},
      {"after the window: the second one", At(12, 1, 46), 0, At(12, 0, 0), 0, 0, false, 60, 4001ms},
      {"the keyboard time-out", At(12, 5, 48), 900, At(12, 0, 50), 0, 0, false, 60, 2101ms},
      {"a prompt's own time-out", At(12, 0, 3), 500, At(12, 0, 0), At(12, 0, 0), 5, false, 60,
       2501ms},
      {"a prompt with a console: every tick", At(12, 0, 10), 0, At(12, 0, 5), At(12, 0, 5), 160,
       true, 60, 100ms},
      {"the time limit reached: every tick", At(12, 0, 10), 0, At(12, 0, 5), 0, 0, false, 1, 100ms},
      {"across midnight: the status line at 00:00:00", At(23, 59, 50), 500, At(23, 59, 45), 0, 0,
       false, 60, 9501ms},
      {"across midnight: a prompt begun before it", At(0, 0, 1), 200, At(0, 0, 1), At(23, 59, 58),
       5, false, 60, 2801ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SetDisplay(c.console ? &keyboard : nullptr);
    Session().lastKeyTime = c.lastKey;
    Session().minutesLeft = c.minutesLeft;
    EXPECT_EQ(LongestWait(c.now * 1000 + c.milliseconds, c.promptStart, c.promptTimeout), c.wait);
  }
}

// Idle at a prompt: without a console the door sleeps from check to check, with one it wakes
// every tick; both make the same idle refreshes and time the caller out on the same second.
TEST_F(SupervisionWaitTest, AnIdleCallerIsTimedOutOnTheSameSecondWithOrWithoutAConsole) {
  for (bool console : {true, false}) {
    SCOPED_TRACE(console ? "console" : "no console");
    Restart();
    PauseNotingClock pauses;
    platform::SetClock(&pauses);
    platform::SetDisplay(console ? &keyboard : nullptr);
    pauses.Set(12, 0, 0);
    EXPECT_THROW(
        GetInput(
            {.maxLength = 1, .inputForeground = 10, .autoReturn = true, .promptForeground = 11}),
        ProgramExit);
    EXPECT_NE(caller.Sent().find("Keyboard timeout after 5.0 minutes"), std::string::npos);
    // Three refreshes in each window, then the time-out's pause after 301 idle seconds.
    EXPECT_EQ(pauses.pauseStarts, (std::vector<int>{50, 52, 54, 110, 112, 114, 301}));
    platform::SetClock(&clock);
  }
}

TEST_F(SupervisionWaitTest, ACallerWhoTakesNoOutputIsLostAfterTheKeyboardTimeOutOrTheTimeLimit) {
  struct Case {
    const char* name;
    int hour, minute, second;
    int lostAfterSeconds;
  };
  // The session began at 12:00 with 60 minutes; the limit passes when one minute is left.
  for (const Case& c :
       {Case{"the keyboard time-out", 12, 10, 0, 301}, Case{"the time limit", 12, 58, 30, 30}}) {
    SCOPED_TRACE(c.name);
    Restart();
    clock.Set(c.hour, c.minute, c.second);
    platform::InstallSendStallCheck(SendStalledTooLong);
    caller.StopReading();
    EXPECT_THROW(PrintText("Welcome", {.row = 1, .column = 1}), ProgramExit);
    platform::LocalTime now = clock.Now();
    int waited = (now.hour * 3600 + now.minute * 60 + now.second) -
                 (c.hour * 3600 + c.minute * 60 + c.second);
    EXPECT_GE(waited, c.lostAfterSeconds);
    EXPECT_LE(waited, c.lostAfterSeconds + 1);
    EXPECT_NE(LocalRow(10).find("Carrier lost ..."), std::string::npos) << "a lost caller";
    EXPECT_TRUE(caller.CarrierLost());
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
