#include "door/get_input.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/supervision.h"
#include "door/sysop_keys.h"
#include "dropfile/session_record.h"
#include "platform/clock.h"
#include "platform/hangup_signals.h"
#include "platform/input_wait.h"
#include "platform/local_display.h"
#include "platform/pc_keys.h"
#include "platform/serial_port.h"
#include "platform/text_screen.h"
#include "screen/print_text.h"
#include "screen/screen_primitives.h"
#include "screen/status_line.h"

namespace {

constexpr size_t kMostWrappedLines = 20;

using platform::key::kCursorDown;
using platform::key::kCursorLeft;
using platform::key::kCursorRight;
using platform::key::kCursorUp;

constexpr int32_t kNoMark = -1;

// The state of one call; chat calls GetInput from inside GetInput, so each call has its own.
struct InputCall {
  const InputOptions& options;
  int16_t startColumn = 0;
  std::vector<std::string> wrappedLines;
  size_t wrappedLength = 0;
  int32_t statusMark = kNoMark;  // the half-minute mark at which the status line was last drawn
};

uint8_t FirstByte(const std::string& key) { return key.empty() ? 0 : static_cast<uint8_t>(key[0]); }

// A received byte that the turn drops whatever else happens: the zero byte (nothing), a byte
// above 127 that the door does not take, a "*" under a FOSSIL driver.
bool DroppedByte(int16_t byte) {
  const SessionRecord& session = Session();
  return byte == 0 || (byte > 127 && session.allowHighAscii == 0) ||
         (byte == '*' && UsesFossil(session));
}

// The next received byte that is not dropped, or the last dropped one; the control sequences
// that the caller's terminal sends on its own are no bytes here (ReadCallerKey). A paste of
// dropped bytes is passed over in one turn as far as the kit holds it, so that it cannot keep
// the door a turn per byte (and the caller's hang-up behind it unseen).
int16_t NextRemoteByte() {
  int16_t byte = platform::ReadCallerKey();
  while (DroppedByte(byte) && platform::PortHasBufferedInput()) byte = platform::ReadCallerKey();
  return byte;
}

std::string ArrowWord(int16_t code) {
  switch (code) {
    case kCursorUp:
    case 'H':
      return "UP";
    case kCursorDown:
    case 'P':
      return "DOWN";
    case kCursorLeft:
    case 'K':
      return "LEFT";
    case kCursorRight:
    case 'M':
      return "RIGHT";
    default:
      return "";
  }
}

// Moves the output counters back one cell as the local backspace does, for a session whose
// local display is off, so that the caller's cursor stays where the text ends.
void StepCountersBack(SessionRecord& session) {
  if (session.cursorColumn > 1) {
    --session.cursorColumn;
  } else if (session.cursorRow > 1) {
    --session.cursorRow;
    session.cursorColumn = 80;
  }
}

void Backspace(InputCall& call) {
  SessionRecord& session = Session();
  if (!session.inputText.empty()) {
    if (LocalDisplayOn(session)) {
      LocalBackspace(session.cursorRow, session.cursorColumn);
    } else {
      StepCountersBack(session);
    }
    if (!IsLocalSession(session)) platform::SendToCaller("\b \b");
    session.inputText.pop_back();
    platform::Screen().SetCursor(session.cursorRow, session.cursorColumn);
  }
  if (session.inputText.empty() && !call.wrappedLines.empty()) {
    session.inputText = call.wrappedLines.back();
    size_t length = session.inputText.size();
    session.cursorColumn = static_cast<int16_t>(
        call.wrappedLines.size() == 1 ? length + call.startColumn : length + 1);
    --session.cursorRow;
    PrintText("", {.row = session.cursorRow, .column = session.cursorColumn});
    call.wrappedLines.pop_back();
    call.wrappedLength -= length;
  }
}

// Carries the last word to the next row when the text reaches the right edge. Gives false when
// the line holds as many wrapped rows as a call keeps, so that the input ends there.
bool WrapWord(InputCall& call) {
  SessionRecord& session = Session();
  if (session.cursorColumn < 80) return true;
  size_t blank = session.inputText.rfind(' ');
  if (blank == std::string::npos) return true;
  if (call.wrappedLines.size() == kMostWrappedLines) return false;
  std::string carried = session.inputText.substr(blank + 1);
  std::string line = session.inputText.substr(0, blank + 1);
  call.wrappedLines.push_back(line);
  call.wrappedLength += line.size();
  session.cursorColumn =
      static_cast<int16_t>(session.cursorColumn - static_cast<int>(session.inputText.size()) +
                           static_cast<int>(blank) + 1);
  session.literalNextPrint = 1;
  PrintText(std::string(carried.size(), ' '), {.foreground = call.options.inputForeground,
                                               .background = call.options.inputBackground,
                                               .row = session.cursorRow,
                                               .column = session.cursorColumn,
                                               .newLine = true});
  session.literalNextPrint = 1;
  PrintText(carried, {.foreground = call.options.inputForeground,
                      .background = call.options.inputBackground});
  session.inputText = carried;
  return true;
}

void EndInput(InputCall& call) {
  SessionRecord& session = Session();
  if (session.noFinalNewLine == 1) {
    session.noFinalNewLine = 0;
  } else {
    NewLine(1);
  }
  std::string joined;
  for (const std::string& line : call.wrappedLines) joined += line;
  session.inputText = joined + session.inputText;
}

constexpr std::chrono::milliseconds kPaintHold{1};

enum class TurnResult { kGoOn, kEnd, kReturn };
// The key a turn answered: the caller's or the local keyboard's.
enum class KeySeen { kNone, kCaller, kLocal };

// Takes a printable key into the line. Gives kEnd when the line is complete.
TurnResult TakeCharacter(InputCall& call, const std::string& localKey, const std::string& remoteKey,
                         int32_t now) {
  SessionRecord& session = Session();
  if (session.allowHighAscii == 0 && (FirstByte(remoteKey) > 127 || FirstByte(localKey) > 127)) {
    return TurnResult::kGoOn;
  }
  session.lastKeyTime = now;
  size_t length = session.inputText.size() + call.wrappedLength;
  int16_t maxLength = call.options.maxLength;
  if (maxLength > 0 && !call.options.autoReturn && length == static_cast<size_t>(maxLength)) {
    PrintText("", {.beep = true});
    return TurnResult::kGoOn;
  }
  std::string character = FirstByte(localKey) > 31 ? localKey.substr(0, 1) : remoteKey;
  if (call.options.echo) {
    session.literalNextPrint = 1;
    PrintText(character, {.foreground = call.options.inputForeground,
                          .background = call.options.inputBackground});
  }
  session.inputText += character;
  if (!WrapWord(call)) return TurnResult::kEnd;
  length = session.inputText.size() + call.wrappedLength;
  if (maxLength > 0 && call.options.autoReturn && length >= static_cast<size_t>(maxLength)) {
    return TurnResult::kEnd;
  }
  return TurnResult::kGoOn;
}

// The status line is drawn anew at the clock's half-minute marks (its seconds at 0 or 30), each
// once, at the call's first turn at or after it; the loop need not wake for a mark, and a mark
// passed before the call began is not drawn. A mark of an earlier second is drawn before the
// turn's checks, as a turn in that second would have drawn it, so that the checks see the time
// counters it moves on; the mark of this very second after them.
void DrawStatusLineAtMark(InputCall& call, int32_t now, bool beforeChecks) {
  int32_t mark = now - now % 30;
  if (mark == call.statusMark || (beforeChecks && mark == now)) return;
  DrawStatusLine();
  call.statusMark = mark;
}

// portQuiet: the last wait found the caller's connection with nothing to read and not hung up,
// so it need not be asked again before the next wait.
TurnResult Turn(InputCall& call, KeySeen& keySeen, bool portQuiet) {
  SessionRecord& session = Session();
  DrawStatusLineAtMark(call, platform::SecondsSinceMidnight(), true);
  CheckTime(session.lastKeyTime);

  int32_t now = platform::SecondsSinceMidnight();
  DrawStatusLineAtMark(call, now, false);

  std::string remoteKey;
  int16_t remoteCode = 0;
  // SIGHUP or SIGTERM: the BBS (or, in a local session, the system) is taking the node back.
  if (IsLocalSession(session) && platform::CarrierLossRaised()) platform::RunCarrierLossHandler();
  if (!IsLocalSession(session) && !portQuiet) {
    if (platform::PortCarrierLost() != 0) platform::RunCarrierLossHandler();
    int16_t byte = NextRemoteByte();
    if (byte != 0) remoteKey = std::string(1, static_cast<char>(byte));
    if (UsesFossil(session) && remoteKey == "*") remoteKey.clear();
    if (!remoteKey.empty()) {
      DecodeKey(remoteKey);
      remoteCode = session.keyCode;
    }
  }
  if (session.exitOnCarrierLoss == 0 && session.carrierLost == 1) return TurnResult::kReturn;

  // The caller's key is answered first; a local key waits for the next turn.
  std::string localKey = remoteKey.empty() ? platform::Display().ReadKey() : std::string();
  keySeen = !remoteKey.empty()  ? KeySeen::kCaller
            : !localKey.empty() ? KeySeen::kLocal
                                : KeySeen::kNone;

  if (session.arrowKeysMode == 1 && !ArrowWord(remoteCode).empty()) {
    session.inputText = ArrowWord(remoteCode);
    return TurnResult::kEnd;
  }
  if (remoteKey == "\b" || localKey == "\b") {
    Backspace(call);
  } else if (remoteKey == "\r" || localKey == "\r") {
    return TurnResult::kEnd;
  } else if (FirstByte(remoteKey) > 31 || FirstByte(localKey) > 31) {
    if (TakeCharacter(call, localKey, remoteKey, now) == TurnResult::kEnd) return TurnResult::kEnd;
  }

  if (!localKey.empty()) {
    session.lastKeyTime = now;
    DecodeKey(localKey);
    if (session.arrowKeysMode == 1 && !ArrowWord(session.keyCode).empty() && localKey[0] == '\0') {
      session.inputText = ArrowWord(session.keyCode);
      return TurnResult::kEnd;
    }
    if (HandleSysopKey() == SysopKeyResult::kEndInput) return TurnResult::kReturn;
  }
  return TurnResult::kGoOn;
}

}  // namespace

void DecodeKey(std::string_view key) {
  uint8_t low = key.size() > 0 ? static_cast<uint8_t>(key[0]) : 0;
  uint8_t high = key.size() > 1 ? static_cast<uint8_t>(key[1]) : 0;
  Session().keyCode = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

void GetInput(const InputOptions& options) {
  SessionRecord& session = Session();
  platform::Screen().SetCursorVisible(true);
  session.inputText.clear();
  if (!session.lastInputTimedOut) session.lastKeyTime = platform::SecondsSinceMidnight();
  session.lastInputTimedOut = false;
  int32_t startTime = platform::SecondsSinceMidnight();
  InputCall call{options,
                 session.cursorColumn,
                 {},
                 0,
                 startTime % 30 == 0 ? kNoMark : startTime - startTime % 30};

  PrintText(options.prompt, {.foreground = options.promptForeground,
                             .background = options.promptBackground,
                             .row = options.promptRow,
                             .column = options.promptColumn,
                             .markup = true});
  platform::SendHeldOutput();
  int32_t timeout = std::abs(options.timeoutSeconds);
  bool portQuiet = false;
  bool keysUnpainted = false;  // keys were answered since the local screen was last painted
  bool paintHeld = false;      // and their paint has already waited its moment
  for (;;) {
    KeySeen keySeen = KeySeen::kNone;
    TurnResult result = Turn(call, keySeen, portQuiet);
    if (result == TurnResult::kReturn) return;
    if (result == TurnResult::kEnd) {
      EndInput(call);
      return;
    }
    if (timeout != 0 &&
        platform::SecondsBetween(startTime, platform::SecondsSinceMidnight()) > timeout) {
      session.inputText = "-1";
      session.lastInputTimedOut = true;
      return;
    }
    if (keySeen != KeySeen::kNone) {
      keysUnpainted = true;
      portQuiet = false;
      // After the caller's key the loop goes on to the paint's wait, which wakes as soon as
      // more comes, so that the door sleeps straight after the echo; the next turn comes at
      // once when more input is at hand already. A local key's turn may have more to do.
      if (keySeen == KeySeen::kLocal || platform::PortHasBufferedInput() ||
          platform::Display().KeyWaiting()) {
        continue;
      }
    }
    // The local screen shows answered keys once the caller has been quiet for a moment: a
    // paint straight after the echo holds the CPU on which the caller's side is woken to take
    // the echo in. A key that comes meanwhile is answered first; the paint follows it at once.
    if (keysUnpainted && !paintHeld) {
      paintHeld = true;
      auto hold = std::min(kPaintHold,
                           LongestWait(platform::MillisecondsSinceMidnight(), startTime, timeout));
      if (platform::WaitForInput(hold)) continue;
    }
    platform::Display().Refresh();
    keysUnpainted = paintHeld = false;
    portQuiet = !platform::WaitForInput(
        LongestWait(platform::MillisecondsSinceMidnight(), startTime, timeout));
  }
}
