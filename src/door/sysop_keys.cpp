#include "door/sysop_keys.h"

#include <string>

#include "door/get_input.h"
#include "door/session_end.h"
#include "door/session_log.h"
#include "door/show_file.h"
#include "dropfile/session_record.h"
#include "platform/clock.h"
#include "platform/local_display.h"
#include "platform/pc_keys.h"
#include "platform/shell.h"
#include "platform/text_screen.h"
#include "screen/print_text.h"
#include "screen/screen_primitives.h"
#include "screen/status_line.h"

namespace {

using namespace platform::key;

// Where an interrupted prompt stood, so that a shell or a chat can give it back. A prompt that
// must not end with a new line (noFinalNewLine) keeps that wish to itself: the lines typed in
// the chat and its own "Press (ENTER)" would otherwise use it up.
struct InterruptedPrompt {
  ScreenImage screen{};
  int16_t row = 0;
  int16_t column = 0;
  std::string input;
  int16_t noFinalNewLine = 0;
};

InterruptedPrompt SavePrompt() {
  SessionRecord& session = Session();
  InterruptedPrompt saved;
  SaveScreen(saved.screen, 0, 1);
  saved.row = session.cursorRow;
  saved.column = session.cursorColumn;
  saved.input = session.inputText;
  saved.noFinalNewLine = session.noFinalNewLine;
  session.noFinalNewLine = 0;
  return saved;
}

void RestorePrompt(const InterruptedPrompt& saved) {
  SessionRecord& session = Session();
  RestoreScreen(saved.screen);
  session.cursorRow = saved.row;
  session.cursorColumn = saved.column;
  PrintText("", {.row = session.cursorRow, .column = session.cursorColumn});
  session.inputText = saved.input;
  session.noFinalNewLine = saved.noFinalNewLine;
}

// The console device scrolls the text area when the last cell of row 23 is written, which the
// repaint does; the local copy is therefore put back cell by cell from the image.
void PutImageBack(const ScreenImage& screenImage) {
  platform::TextScreen& screen = platform::Screen();
  for (int cell = 0; cell < 1840; ++cell) {
    uint16_t word = screenImage[static_cast<size_t>(cell)];
    screen.Put(cell / 80 + 1, cell % 80 + 1,
               {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)});
  }
}

int16_t Toggled(int16_t flag) { return flag == -1 ? 0 : -1; }

void ShowToggle(int16_t& flag) {
  flag = Toggled(flag);
  Session().helpLineShown = 0;
  ToggleHelpLine();
}

void AdjustMinutes(int16_t change) {
  Session().minutesAdjust = static_cast<int16_t>(Session().minutesAdjust + change);
  DrawStatusLine();
}

void AdjustLevel(int32_t change) {
  Session().securityLevel += change;
  DrawStatusLine();
}

void ToggleNextFlag(const char* mark) {
  SessionRecord& session = Session();
  session.sysopNextFlag = session.sysopNextFlag == mark ? " " : mark;
  if (LocalDisplayOn(session)) DrawStatusLine();
}

void ToggleDisplay() {
  SessionRecord& session = Session();
  platform::TextScreen& screen = platform::Screen();
  if (!LocalDisplayOn(session)) {
    session.screenDisplay = -1;
    screen.SetScrollWindow(1, 25);
    screen.ClearRows(24, 25, 0x70);
    screen.SetAttribute(0x07);
    screen.SetScrollWindow(1, 23);
    screen.SetCursor(1, 1);
    screen.SetCursorVisible(true);
    DrawStatusLine();
  } else {
    session.screenDisplay = 0;
    screen.SetScrollWindow(1, 25);
    screen.SetAttribute(0x07);
    screen.SetCursor(1, 1);
    screen.SetCursorVisible(false);
    screen.ClearRows(1, 25, 0x07);
  }
}

// A line for the sysop alone, in light red, which stays until the screen is next cleared.
void ShowLocalOnly(int16_t row, const std::string& text) {
  if (!LocalDisplayOn(Session())) return;
  WriteLocal(row, 1, "\x1b[1;31;40m" + text + "\x1b[0m");
  platform::Screen().SetCursor(Session().cursorRow, Session().cursorColumn);
}

}  // namespace

int ChatMinutes(int16_t chatStartMinute, int16_t chatEndMinute) {
  int minutes = chatEndMinute - chatStartMinute;
  return minutes < 0 ? minutes + 1440 : minutes;
}

void RestoreScreen(const ScreenImage& screenImage) {
  ClearScreen(0);
  std::string run;
  int16_t previousForeground = 0;
  int16_t previousBackground = 0;
  bool previousBlink = false;
  SplitAttribute(static_cast<int16_t>(screenImage[0] >> 8), previousForeground, previousBackground);
  if (previousForeground > 15) previousForeground = static_cast<int16_t>(previousForeground - 16);
  for (int cell = 0; cell < 1840; ++cell) {
    int16_t foreground = 0;
    int16_t background = 0;
    SplitAttribute(static_cast<int16_t>(screenImage[static_cast<size_t>(cell)] >> 8), foreground,
                   background);
    bool blink = false;
    if (foreground > 15) {
      foreground = static_cast<int16_t>(foreground - 16);
      blink = true;
    }
    char character = static_cast<char>(screenImage[static_cast<size_t>(cell)] & 0xFF);
    if (foreground == previousForeground && background == previousBackground &&
        blink == previousBlink) {
      run += character;
    } else {
      PrintText(run, {.foreground = previousForeground,
                      .background = previousBackground,
                      .blink = previousBlink});
      PrintText(std::string(1, character),
                {.foreground = foreground, .background = background, .blink = blink});
      run.clear();
    }
    previousForeground = foreground;
    previousBackground = background;
    previousBlink = blink;
    if (cell % 80 == 79) {
      PrintText(run, {.foreground = foreground,
                      .background = background,
                      .blink = blink,
                      .newLine = cell < 1760});
      run.clear();
    }
  }
  if (LocalDisplayOn(Session())) PutImageBack(screenImage);
}

void DosShell() {
  SessionRecord& session = Session();
  InterruptedPrompt saved = SavePrompt();
  NewLine(1);
  PrintText("Sysop has exited to DOS ...", {.foreground = 12, .newLine = true});
  NewLine(1);

  platform::TextScreen& screen = platform::Screen();
  screen.SetScrollWindow(1, 25);
  screen.ClearRows(1, 25, 0x07);
  platform::LocalDisplay& display = platform::Display();
  display.Refresh();
  display.Suspend();
  std::string error;
  bool ran = platform::RunShell(display.KeyboardFd(), display.TerminalOutputFd(), error);
  display.Resume();
  screen.ClearRows(1, 25, 0x07);
  session.lastKeyTime = platform::SecondsSinceMidnight();

  ClearScreen(0);
  NewLine(2);
  PrintText("I'm back. Thanks for waiting!", {.foreground = 11, .newLine = true, .centre = true});
  if (!ran) ShowLocalOnly(6, error);
  PressEnter();
  RestorePrompt(saved);
}

void SysopChat() {
  SessionRecord& session = Session();
  int16_t savedScreenDisplay = session.screenDisplay;
  session.screenDisplay = -1;
  InterruptedPrompt saved = SavePrompt();

  ClearScreen(0);
  PrintText("Sysop CHAT active at " + platform::ClockHoursMinutes(),
            {.row = session.cursorRow, .column = session.cursorColumn, .newLine = true});
  int16_t chatStartMinute = platform::ClockMinuteOfDay();
  session.chatActive = 1;
  session.cursorRow = 3;
  session.cursorColumn = 1;
  for (;;) {
    platform::Screen().SetCursor(session.cursorRow, session.cursorColumn);
    if (session.inputText == "\x1b") break;
    GetInput({.inputForeground = 10, .autoReturn = true, .promptForeground = 11, .echo = true});
  }
  session.inputText.clear();
  NewLine(2);
  PrintText("Sysop CHAT ended at " + platform::ClockHoursMinutes(),
            {.row = session.cursorRow, .column = session.cursorColumn, .newLine = true});
  int16_t chatEndMinute = platform::ClockMinuteOfDay();
  session.minutesAdjust =
      static_cast<int16_t>(session.minutesAdjust - ChatMinutes(chatStartMinute, chatEndMinute));
  DrawStatusLine();

  session.chatActive = 0;
  session.screenDisplay = savedScreenDisplay;
  if (!LocalDisplayOn(session)) {
    platform::Screen().SetAttribute(0x07);
    platform::Screen().SetScrollWindow(1, 25);
    platform::Screen().ClearRows(1, 25, 0x07);
  }
  PressEnter();
  RestorePrompt(saved);
}

SysopKeyResult HandleSysopKey() {
  SessionRecord& session = Session();
  bool arrows = session.arrowKeysMode == 0;
  bool pcboard = session.dropFileType == DropFileType::kPcboardSys ||
                 session.dropFileType == DropFileType::kUsersSys;
  switch (session.keyCode) {
    case kCursorUp:
      if (arrows) AdjustMinutes(-5);
      break;
    case kCursorDown:
      if (arrows) AdjustMinutes(5);
      break;
    case kCursorRight:
      if (arrows) AdjustLevel(1);
      break;
    case kCursorLeft:
      if (arrows) AdjustLevel(-1);
      break;
    case kPageUp:
      if (!arrows) AdjustMinutes(-5);
      break;
    case kPageDown:
      if (!arrows) AdjustMinutes(5);
      break;
    case kInsert:
      if (!arrows) AdjustLevel(1);
      break;
    case kDelete:
      if (!arrows) AdjustLevel(-1);
      break;
    case kHome:
      ToggleHelpLine();
      break;
    case kF3:
      ShowToggle(session.printerOn);
      break;
    case kF4:
      ShowToggle(session.pageBell);
      break;
    case kF5:
      DosShell();
      break;
    case kF7:
      ShowToggle(session.callerAlarm);
      break;
    case kF8:
      NoteSessionEnd("sysop");
      EndSession("Y");
    case kF9:
      ToggleDisplay();
      break;
    case kF10:
      if (session.chatActive == 0) SysopChat();
      break;
    case kEscape:
      if (session.chatActive == 1) {
        session.inputText = "\x1b";
        return SysopKeyResult::kEndInput;
      }
      break;
    case kAltX:
      if (pcboard) ToggleNextFlag("X");
      break;
    case kAltN:
      if (pcboard) ToggleNextFlag("N");
      break;
    default:
      break;
  }
  return SysopKeyResult::kGoOn;
}
