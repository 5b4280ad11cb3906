#include "door/supervision.h"

#include <algorithm>

#include "door/exit_codes.h"
#include "door/session_end.h"
#include "door/session_log.h"
#include "dropfile/session_record.h"
#include "platform/clock.h"
#include "platform/dos_text.h"
#include "platform/input_wait.h"
#include "platform/local_display.h"
#include "platform/serial_port.h"
#include "platform/text_screen.h"
#include "screen/print_text.h"
#include "screen/screen_primitives.h"

namespace {

constexpr std::chrono::milliseconds kTick{100};
constexpr int32_t kDayMilliseconds = 86400 * 1000;

// The moment (milliseconds since midnight) from which the next idle refresh may come: the end
// of the last refresh's pause, which the loop's turn then follows at once; -1 before the first.
int32_t nextRefreshMoment = -1;

bool InRefreshWindow(int32_t idle) {
  return (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
}

bool RefreshApplies() {
  SessionRecord& session = Session();
  return !IsLocalSession(session) || session.connectSpeed != "LOCAL";
}

// Milliseconds from now until the next idle refresh may come, 0 once it may: a pause that comes
// up short (on a clock that runs fast in a test) does not bring the refresh a second sooner. A
// moment more than a tick away belongs to an earlier window or a clock that was set back, and
// holds nothing.
int32_t RefreshHeldFor(int32_t nowMilliseconds) {
  if (nextRefreshMoment < 0) return 0;
  int32_t until = (nextRefreshMoment - nowMilliseconds + kDayMilliseconds) % kDayMilliseconds;
  return until <= kTick.count() ? until : 0;
}

// Whole seconds from now to the first half-minute mark at which the status line, drawn there,
// leaves less than two minutes, so that the time limit ends the session; `within` when none
// comes sooner.
int32_t SecondsToTimeLimit(int32_t now, int32_t within) {
  for (int32_t ahead = 30 - now % 30; ahead < within; ahead += 30) {
    if (MinutesLeftAt((now + ahead) / 60 % 1440) < 2) return ahead;
  }
  return within;
}

// Whole seconds from now to the next second at which a check of the input loop acts, outside
// the idle refresh window; 0 when one acts at once.
int32_t SecondsToNextCheck(int32_t now, int32_t promptStart, int32_t promptTimeout) {
  SessionRecord& session = Session();
  int32_t idle = platform::SecondsBetween(session.lastKeyTime, now);
  int32_t next = std::max(session.keyboardTimeoutSeconds + 1 - idle, 0);
  auto sooner = [&next](int32_t seconds) { next = std::min(next, std::max(seconds, 0)); };
  if (RefreshApplies()) {
    if (idle < 50) sooner(50 - idle);
    if (idle > 55 && idle < 110) sooner(110 - idle);
  }
  if (promptTimeout != 0) {
    sooner(promptTimeout + 1 - platform::SecondsBetween(promptStart, now));
  }
  return SecondsToTimeLimit(now, next);
}

// A console follows its terminal's size and times the ESC key; a serial line's carrier is only
// seen by asking: both are looked after at every tick.
bool NeedsTicks() {
  return platform::Display().Attached() ||
         (!IsLocalSession(Session()) && platform::PortInputFd() >= 0 &&
          !platform::PortHangupWakesWait());
}

void RefreshIdlePort() {
  // A caller who has gone is let go now, not after the refresh's pause.
  if (platform::PortCarrierLost() != 0) platform::RunCarrierLossHandler();
  platform::DisarmCarrierLoss();
  platform::PortClose();
  OpenCallerPort();
  // The two seconds of the refresh are spent with the port open again and the event armed,
  // so that a caller who hangs up meanwhile cuts them short instead of waiting them out.
  platform::ArmCarrierLoss();
  // The refreshes are spaced by the pause and a tick of the loop's wait after it. The pause
  // takes that tick in, ending where the loop's next turn comes, or just past the whole second
  // when the tick reaches one, and the turn follows at once: the refreshes come on the same
  // seconds as with the tick, with one wake-up fewer each.
  int32_t start = platform::MillisecondsSinceMidnight();
  int32_t end = start + static_cast<int32_t>(platform::PauseLength(2).count());
  int32_t nextTurn = end + static_cast<int32_t>(kTick.count());
  if (nextTurn / 1000 != end / 1000) nextTurn = nextTurn / 1000 * 1000 + 1;
  nextRefreshMoment = nextTurn % kDayMilliseconds;
  platform::PauseFor(std::chrono::milliseconds(nextTurn - start));
  if (platform::PortCarrierLost() == 0) {
    Session().localMode = 0;
  } else {
    platform::RunCarrierLossHandler();
  }
}

}  // namespace

void OpenCallerPort() {
  SessionRecord& session = Session();
  if (UsesFossil(session)) {
    platform::PortOpen(session.comPort, session.fossilStatus, 0, 0, 0, 3, 1);
    if (session.fossilStatus != platform::kFossilAnswered) {
      ClearScreen(0);
      PrintText("Fossil driver not initialized!", {.foreground = 12,
                                                   .blink = true,
                                                   .row = 10,
                                                   .column = 1,
                                                   .newLine = true,
                                                   .centre = true});
      NoteSessionEnd("no connection");
      LogFailure("the caller's connection on standard input and output cannot be used");
      SetExitCode(kExitConfigurationError);
      platform::Pause(5);
      EndSession("Y");
    }
  } else {
    platform::PortOpen(session.comPort, session.irqNumber, 0, 0, 0, 3, 0);
  }
}

void CheckTime(int32_t& lastKeyTime) {
  SessionRecord& session = Session();
  if (lastKeyTime < 1) lastKeyTime = platform::SecondsSinceMidnight();
  int32_t idle = platform::SecondsBetween(lastKeyTime, platform::SecondsSinceMidnight());
  if (session.keyboardTimeoutSeconds < 60) session.keyboardTimeoutSeconds = 300;
  int16_t timeout = session.keyboardTimeoutSeconds;

  if (idle > timeout) {
    NewLine(2);
    PrintText("Keyboard timeout after" + platform::SignedNumber(timeout / 60) + "." +
                  std::to_string((timeout % 60) * 100 / 60) + " minutes . . .",
              {.foreground = 12, .beep = true, .newLine = true, .centre = true});
    platform::Pause(3);
    NoteSessionEnd("keyboard time-out");
    EndSession("Y");
  }
  if (session.minutesLeft < 2) {
    NewLine(1);
    PrintText("Sorry, but your time has expired!",
              {.foreground = 12, .beep = true, .newLine = true, .centre = true});
    NoteSessionEnd("time limit");
    EndSession("Y");
  }
  platform::Screen().SetCursor(session.cursorRow, session.cursorColumn);
  if (RefreshApplies() && InRefreshWindow(idle) &&
      RefreshHeldFor(platform::MillisecondsSinceMidnight()) == 0) {
    RefreshIdlePort();
  }
}

std::chrono::milliseconds LongestWait(int32_t nowMilliseconds, int32_t promptStart,
                                      int32_t promptTimeout) {
  SessionRecord& session = Session();
  if (session.minutesLeft < 2) return kTick;
  int32_t now = nowMilliseconds / 1000;
  if (RefreshApplies() && InRefreshWindow(platform::SecondsBetween(session.lastKeyTime, now))) {
    return std::chrono::milliseconds(RefreshHeldFor(nowMilliseconds));
  }
  if (NeedsTicks()) return kTick;
  int32_t seconds = SecondsToNextCheck(now, promptStart, promptTimeout);
  if (seconds == 0) return kTick;
  // Just past the second at which the check acts, so that the clock shows it by then.
  return std::chrono::milliseconds(seconds * 1000 - nowMilliseconds % 1000 + 1);
}

bool SendStalledTooLong(std::chrono::milliseconds stalled) {
  SessionRecord& session = Session();
  int32_t timeout = session.keyboardTimeoutSeconds < 60 ? 300 : session.keyboardTimeoutSeconds;
  if (stalled > std::chrono::seconds(timeout)) return true;
  RecomputeTimeCounters();
  return session.minutesLeft < 2 && stalled >= std::chrono::seconds(1);
}

void HandleCarrierLoss() {
  SessionRecord& session = Session();
  if (session.exitOnCarrierLoss == 0) {
    session.carrierLost = 1;
    session.localMode = 1;
    platform::PortClose();
    return;
  }
  if (LocalDisplayOn(session)) {
    ClearScreen(0);
    platform::Screen().SetAttribute(0x0C);
    WriteLocal(10, 20, "Carrier lost ...");
    platform::Screen().SetAttribute(0x0B);
    WriteLocal(0, 0, " Loading " + session.bbsName + "\r\n");
  }
  NoteSessionEnd("hang-up");
  EndSession("N");
}
