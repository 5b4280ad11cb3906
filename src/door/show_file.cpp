#include "door/show_file.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "door/door_start_up.h"
#include "door/get_input.h"
#include "door/session_log.h"
#include "dropfile/session_record.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/dos_text.h"
#include "platform/input_wait.h"
#include "platform/run_time_fault.h"
#include "platform/serial_port.h"
#include "platform/text_screen.h"
#include "screen/print_text.h"
#include "screen/screen_primitives.h"

namespace {

constexpr int kPageLines = 21;

// The paging prompt. holdWhatFollows: the output after the answer is held, to go out with the
// next page.
void AskEnterOrExit(bool holdWhatFollows) {
  SessionRecord& session = Session();
  if (session.cursorRow == 23) {
    NewLine(1);
  } else {
    ClearToEndOfLine(23, 1, 0);
  }
  int16_t savedRow = session.cursorRow;
  int16_t savedColumn = session.cursorColumn;
  if (HasAnsi(session)) {
    PrintText(" Press (%}ENTER}) to Continue or (%}E}) to Exit ",
              {.foreground = 12, .row = 23, .column = 1, .centre = true, .markup = true});
  } else {
    if (session.cursorRow < 23) NewLine(1);
    PrintText(std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit", {.newLine = true});
  }
  session.noFinalNewLine = 1;
  GetInput({.maxLength = 1, .inputForeground = 10, .autoReturn = true, .promptForeground = 11});
  if (holdWhatFollows) platform::HoldOutput();
  if (HasAnsi(session)) {
    ClearToEndOfLine(23, 1, 0);
    session.cursorRow = savedRow;
    session.cursorColumn = savedColumn;
  }
}

// A file that moves the cursor without a count is drawn as one block, not line by line.
bool IsMovementLine(std::string_view line) {
  for (size_t i = line.find('\x1b'); i != std::string_view::npos && i + 2 < line.size();
       i = line.find('\x1b', i + 1)) {
    if (line[i + 1] != '[') continue;
    const char final = static_cast<char>(line[i + 2] & ~0x20);  // upper case
    if (final == 'A' || final == 'B' || final == 'C' || final == 'D' || final == 'S') return true;
  }
  return false;
}

void ShowMovementFile(const std::vector<std::string_view>& lines) {
  SessionRecord& session = Session();
  size_t size = 1;
  for (std::string_view line : lines) size += line.size();
  std::string joined;
  joined.reserve(size);
  for (std::string_view line : lines) joined += line;
  joined += '\0';
  // A piece goes to the caller before the local screen takes it, so that the caller's side is
  // still draining the piece while the local screen is drawn.
  constexpr size_t kPiece = 16384;
  std::string_view text(joined);
  for (size_t at = 0; at < text.size(); at += kPiece) {
    std::string_view piece = text.substr(at, kPiece);
    if (!IsLocalSession(session)) platform::SendToCaller(piece);
    if (piece.back() == '\0') piece.remove_suffix(1);
    if (LocalDisplayOn(session)) WriteLocal(0, 0, piece);
  }
  session.cursorRow = static_cast<int16_t>(std::min<size_t>(lines.size(), 32767));
}

// The caller gets a page (or what is left of the file) in one write, with the prompt after it
// and the clearing before it.
void ShowLines(const std::vector<std::string_view>& lines) {
  SessionRecord& session = Session();
  int page = 1;
  platform::HoldOutput();
  for (std::string_view line : lines) {
    if (LocalDisplayOn(session)) {
      platform::Screen().SetAttribute(0x0F);
      platform::ConsoleWrite(line);
      platform::ConsoleWrite("\r\n");
    }
    if (!IsLocalSession(session)) {
      platform::SendToCaller(line);
      platform::SendToCaller(std::string_view("\0\r\n", 3));
    }
    ++session.cursorRow;
    session.cursorColumn = 1;
    if (++page == kPageLines + 1) {
      AskEnterOrExit(true);
      if (session.inputText == "E" || session.inputText == "e") break;
      page = 1;
      ClearScreen(0);
    }
  }
  platform::SendHeldOutput();
}

}  // namespace

void ShowFile(std::string_view fileName, int16_t pauseAtEnd) {
  std::string name(platform::TrimBlanks(fileName));
  if (FileExists(name) == 0) {
    NewLine(1);
    PrintText("File not found!", {.foreground = 12, .beep = true, .newLine = true, .centre = true});
    LogFailure("the screen file " + name + " is missing");
    platform::Pause(2);
    return;
  }
  PrintText("", {.row = 1, .column = 1});
  std::optional<std::string> contents = platform::ReadWholeFile(name);
  if (!contents) Fault(kFileNotFound, 9914);
  std::vector<std::string_view> lines = platform::SplitLineViews(*contents);
  if (std::any_of(lines.begin(), lines.end(), IsMovementLine)) {
    ShowMovementFile(lines);
  } else {
    ShowLines(lines);
  }
  if (pauseAtEnd == 1) PressEnter();
}

void PressEnter() {
  SessionRecord& session = Session();
  if (session.cursorRow == 23) NewLine(1);
  int16_t savedRow = session.cursorRow;
  int16_t savedColumn = session.cursorColumn;
  if (HasAnsi(session)) {
    ClearToEndOfLine(23, 1, 0);
    PrintText(" Press (%}ENTER}) to Continue ",
              {.foreground = 12, .row = 23, .column = 1, .centre = true, .markup = true});
  } else {
    if (session.cursorRow < 23) NewLine(1);
    PrintText(std::string(27, ' ') + " Press (ENTER) to Continue ");
  }
  session.noFinalNewLine = 1;
  GetInput({.maxLength = 80, .inputForeground = 0, .promptForeground = 11});
  if (HasAnsi(session)) {
    ClearToEndOfLine(23, 1, 0);
    session.cursorRow = savedRow;
    session.cursorColumn = savedColumn;
  }
}

void PressEnterOrExit() { AskEnterOrExit(false); }
