#include "door/supervision.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// 50 ms and waits for keys in other lengths. Its slices may come up short, as a test clock's
// that runs fast does, so that a pause ends a little early.
class PauseNotingClock : public FakeClock {
 public:
  void Sleep(std::chrono::milliseconds duration) override {
    if (duration == 50ms && last_ != 50ms) {
      platform::LocalTime now = Now();
      pauseStarts.push_back(now.minute * 60 + now.second);
    }
    last_ = duration;
    FakeClock::Sleep(duration == 50ms ? duration - sliceShortBy : duration);
  }
  std::vector<int> pauseStarts;  // minutes and seconds of the hour
  std::chrono::milliseconds sliceShortBy{0};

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
    int16_t minutesAtEntry;  // at noon, the door's start
    int16_t minutesLeft;     // as the status line last counted them
    std::chrono::milliseconds wait;
  };
  const Case cases[] = {
      {"at the menu: no wake-up for the status line; the idle refresh window opens", At(12, 0, 10),
       250, At(12, 0, 5), 0, 0, false, 60, 60, 44751ms},
      {"past the first window: the second one", At(12, 1, 46), 0, At(12, 0, 0), 0, 0, false, 60, 60,
       4001ms},
      {"the keyboard time-out", At(12, 5, 48), 900, At(12, 0, 50), 0, 0, false, 60, 60, 2101ms},
      {"a prompt's own time-out", At(12, 0, 3), 500, At(12, 0, 0), At(12, 0, 0), 5, false, 60, 60,
       2501ms},
      {"the half-minute mark at which the time limit runs out", At(12, 58, 40), 250, At(12, 57, 30),
       0, 0, false, 60, 3, 19751ms},
      {"with a minute more, the mark a minute later", At(12, 58, 40), 250, At(12, 55, 0), 0, 0,
       false, 61, 3, 79751ms},
      {"the half-minute mark of the minute that the status line has not counted yet",
       At(12, 59, 10), 0, At(12, 59, 5), 0, 0, false, 60, 2, 20001ms},
      {"a prompt with a console: every tick", At(12, 0, 10), 0, At(12, 0, 5), At(12, 0, 5), 160,
       true, 60, 60, 100ms},
      {"the time limit reached: every tick", At(12, 0, 10), 0, At(12, 0, 5), 0, 0, false, 60, 1,
       100ms},
      {"across midnight: the idle refresh window after it", At(23, 59, 50), 500, At(23, 59, 45), 0,
       0, false, 999, 999, 44501ms},
      {"across midnight: the time limit at 00:00:00", At(23, 59, 50), 500, At(23, 59, 45), 0, 0,
       false, 721, 2, 9501ms},
      {"across midnight: a prompt begun before it", At(0, 0, 1), 200, At(0, 0, 1), At(23, 59, 58),
       5, false, 999, 999, 2801ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SetDisplay(c.console ? &keyboard : nullptr);
    Session().lastKeyTime = c.lastKey;
    Session().minutesAtEntry = c.minutesAtEntry;
    Session().minutesLeft = c.minutesLeft;
    EXPECT_EQ(LongestWait(c.now * 1000 + c.milliseconds, c.promptStart, c.promptTimeout), c.wait);
  }
}

// The refresh's pause takes in the tick of the loop's wait after it, up to just past the whole
// second that the tick reaches, and the loop's next turn (the next refresh) follows at once.
TEST_F(SupervisionWaitTest, AnIdleRefreshPausesUntilTheLoopsNextTurn) {
  struct Case {
    const char* name;
    int idleSecond;  // the refresh's, the last key at 12:00:00
    int millisecond;
    int pauseEnd;  // milliseconds after 12:00:00
    std::chrono::milliseconds wait;
  };
  for (const Case& c : {
           Case{"the window's first, on its second: to the next refresh's", 50, 1, 52001, 0ms},
           Case{"late in its second: to the whole second", 50, 950, 53001, 0ms},
           Case{"half way through its second: a tick longer", 52, 500, 54578, 0ms},
           Case{"the window's last: no refresh follows", 54, 1, 56001, 54000ms},
       }) {
    SCOPED_TRACE(c.name);
    Restart();
    platform::SetDisplay(nullptr);
    clock.Set(12, 0, c.idleSecond);
    clock.Advance(std::chrono::milliseconds(c.millisecond));
    int32_t lastKeyTime = At(12, 0, 0);
    Session().lastKeyTime = lastKeyTime;
    EXPECT_EQ(CheckTimeEnds(lastKeyTime), -1);
    EXPECT_EQ(caller.closeCount, 1);
    int32_t now = platform::MillisecondsSinceMidnight();
    EXPECT_EQ(now - At(12, 0, 0) * 1000, c.pauseEnd);
    EXPECT_EQ(LongestWait(now, 0, 0), c.wait);
  }
}

// Idle at a prompt: without a console the door sleeps from check to check, with one it wakes
// every tick; both make the same idle refreshes and time the caller out on the same second, and
// so do pauses that come up short.
TEST_F(SupervisionWaitTest, AnIdleCallerIsTimedOutOnTheSameSecondWithOrWithoutAConsole) {
  struct Case {
    const char* name;
    bool console;
    std::chrono::milliseconds sliceShortBy;
  };
  for (const Case& c : {Case{"console", true, 0ms}, Case{"no console", false, 0ms},
                        Case{"no console, pauses 40 ms short", false, 1ms}}) {
    SCOPED_TRACE(c.name);
    Restart();
    PauseNotingClock pauses;
    pauses.sliceShortBy = c.sliceShortBy;
    platform::SetClock(&pauses);
    platform::SetDisplay(c.console ? &keyboard : nullptr);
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

// The fake clock, noting the moments at which the door wakes up: the end of each wait that
// took time, whether the input loop's or a pause's (the slices of a pause are one wait). Its
// waits may run late as Linux lets a poll() run late: by a thousandth, at most 100 ms.
class WakeNotingClock : public FakeClock {
 public:
  platform::LocalTime Now() override {
    platform::LocalTime now = FakeClock::Now();
    if (slept_) wakeUps.push_back(now.minute * 60 + now.second);
    slept_ = false;
    return now;
  }
  void Sleep(std::chrono::milliseconds duration) override {
    if (duration.count() > 0) slept_ = true;
    FakeClock::Sleep(late ? duration + std::min(duration / 1000, 100ms) : duration);
  }
  std::vector<int> wakeUps;  // minutes and seconds of the hour
  bool late = false;

 private:
  bool slept_ = false;
};

// Without a console the idle door wakes for nothing but its checks: each idle refresh window
// costs four wake-ups (its first refresh, the ends of the three pauses, each the moment of the
// next refresh), the half-minute status line none but where the time limit runs out.
TEST_F(SupervisionWaitTest, AnIdleDoorWithoutAConsoleWakesOnlyForItsChecks) {
  struct Case {
    const char* name;
    bool local;
    bool late;
    int16_t minutesAtEntry;
    int32_t promptTimeout;
    std::vector<int> wakeUps;  // seconds after 12:00:00, the last key
  };
  for (const Case& c : {
           Case{"idle to the keyboard time-out",
                false,
                false,
                60,
                0,
                {50, 52, 54, 56, 110, 112, 114, 116, 301}},
           Case{"the same, the waits running late",
                false,
                true,
                60,
                0,
                {50, 52, 54, 56, 110, 112, 114, 116, 301}},
           Case{"the time limit running out at 12:01:00",
                false,
                false,
                2,
                0,
                {50, 52, 54, 56, 60, 60}},
           Case{"a local session: no refreshes", true, false, 60, 0, {301}},
           Case{"a prompt that gives up after 40 seconds", false, false, 60, 40, {41}},
       }) {
    SCOPED_TRACE(c.name);
    Restart();
    WakeNotingClock wakes;
    wakes.late = c.late;
    platform::SetClock(&wakes);
    platform::SetDisplay(nullptr);
    Session().minutesAtEntry = c.minutesAtEntry;
    if (c.local) {
      Session().localMode = 1;
      Session().connectSpeed = "LOCAL";
    }
    try {
      GetInput({.maxLength = 1, .timeoutSeconds = c.promptTimeout, .autoReturn = true});
      EXPECT_EQ(Session().inputText, "-1");
    } catch (const ProgramExit&) {
      EXPECT_EQ(c.promptTimeout, 0) << "ended";
    }
    EXPECT_EQ(wakes.wakeUps, c.wakeUps);
    platform::SetClock(&clock);
  }
}

// The status line of a mark that the door slept through is drawn at its next turn, before the
// checks, as the mark would have drawn it: the clock's hh:mm and the minutes left.
TEST_F(SupervisionWaitTest, TheStatusLineOfAMarkSleptThroughIsDrawnAtTheNextTurn) {
  WakeNotingClock wakes;
  platform::SetClock(&wakes);
  platform::SetDisplay(nullptr);
  wakes.Set(12, 0, 25);
  GetInput({.maxLength = 1, .timeoutSeconds = 40, .autoReturn = true});
  EXPECT_EQ(Session().inputText, "-1");
  EXPECT_EQ(wakes.wakeUps, std::vector<int>{66}) << "the prompt's time-out alone";
  EXPECT_EQ(Session().minutesLeft, 59);
  std::string row = LocalRow(25);
  EXPECT_EQ(row.substr(row.size() - 10), "  59 12:01");
  platform::SetClock(&clock);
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
