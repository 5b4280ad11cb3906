#include "door/show_file.h"

#include <algorithm>
#include <string>
#include <utility>

#include "door/door_start_up.h"
#include "door/get_input.h"
#include "door/session_log.h"
#include "dropfile/session_record.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "platform/input_wait.h"
#include "platform/line_reader.h"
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

// The lines of a screen file, each cut at kMaxScreenLineBytes: the first cut is noted in the
// session log. A file that cannot be read is a fault.
class ScreenFileLines {
 public:
  explicit ScreenFileLines(const std::string& name)
      : name_(name), reader_(name, kMaxScreenLineBytes) {
    if (!reader_.IsOpen()) Fault(kFileNotFound, 9914);
  }
  // Read ahead in a reader of its own, up to the first line that moves the cursor.
  bool IsMovementFile() const {
    platform::LineReader scan(name_, kMaxScreenLineBytes);
    for (std::string line; scan.ReadLine(line);) {
      if (IsMovementLine(line)) return true;
    }
    return false;
  }
  bool Next(std::string& line) {
    if (!reader_.ReadLine(line)) return false;
    if (reader_.LineCut() && !cutNoted_) {
      cutNoted_ = true;
      LogEvent("warning", "the screen file " + name_ + " line " +
                              std::to_string(reader_.LineNumber()) + " is longer than " +
                              std::to_string(kMaxScreenLineBytes) +
                              " bytes: it and any other such line are shown cut at " +
                              std::to_string(kMaxScreenLineBytes));
    }
    return true;
  }

 private:
  std::string name_;
  platform::LineReader reader_;
  bool cutNoted_ = false;
};

// The caller gets the piece before the local screen takes it over, so that the caller's side
// is still draining it while the local screen keeps it. last: the piece ends in the NUL that
// closes the block for the caller, which the local screen does not take.
void SendMovementPiece(std::string piece, bool last) {
  SessionRecord& session = Session();
  if (!IsLocalSession(session)) platform::SendToCaller(piece);
  if (last) piece.pop_back();
  if (LocalDisplayOn(session)) platform::ConsoleWriteOwned(std::move(piece));
}

// The lines joined without their ends and a NUL after them, in pieces of at least kPiece bytes.
// The first piece grows as it needs (most screens are a few kilobytes); once a file has filled
// one, the next is given its room at once.
void ShowMovementFile(ScreenFileLines& lines) {
  constexpr size_t kPiece = 65536;
  std::string pending;
  size_t count = 0;
  for (std::string line; lines.Next(line); ++count) {
    pending += line;
    if (pending.size() < kPiece) continue;
    SendMovementPiece(std::exchange(pending, {}), false);
    pending.reserve(2 * kPiece);
  }
  pending += '\0';
  SendMovementPiece(std::move(pending), true);
  Session().cursorRow = static_cast<int16_t>(std::min<size_t>(count, 32767));
}

// The caller gets a page (or what is left of the file) in one write, with the prompt after it
// and the clearing before it.
void ShowLines(ScreenFileLines& lines) {
  SessionRecord& session = Session();
  int page = 1;
  platform::HoldOutput();
  for (std::string line; lines.Next(line);) {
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
  ScreenFileLines lines(name);
  if (lines.IsMovementFile()) {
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
