// How long the input loop sleeps, and the caller who stops taking the door's output.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "door/get_input.h"
#include "door/supervision.h"
#include "platform/clock.h"
#include "platform/local_display.h"
#include "platform/run_time_fault.h"
#include "platform/send_wait.h"
#include "platform/serial_port.h"
#include "screen/print_text.h"
#include "support/door_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr int32_t At(int hour, int minute, int second) {
  return hour * 3600 + minute * 60 + second;
}

class InputWaits : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    SessionRecord& session = Session();
    session.keyboardTimeoutSeconds = 300;
    session.dropFileType = DropFileType::kGtUserBbs;  // GTUSER.BBS: nothing is written back
    session.bbsName = "Test BBS";
    session.programTitle = "TAVOLIAN TRIVIA";
    platform::InstallCarrierLossHandler(HandleCarrierLoss);
    platform::ArmCarrierLoss();
  }
  void TearDown() override {
    platform::DisarmCarrierLoss();
    DoorFixture::TearDown();
  }
  // A new session with a new caller, for the next case of a table.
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

TEST_F(InputWaits, TheLongestWaitEndsJustPastTheNextCheck) {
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
TEST_F(InputWaits, AnIdleCallerIsTimedOutOnTheSameSecondWithOrWithoutAConsole) {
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

TEST_F(InputWaits, ACallerWhoTakesNoOutputIsLostAfterTheKeyboardTimeOutOrTheTimeLimit) {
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
