/*
 * Provides the common steps for reading and writing line-based drop files. On the way in,
 * ReadDropFileText fetches the bytes, DropFileLines cuts them into a fixed number of lines, and
 * ApplyReadRules passes each rule its line to fill the session record. On the way out,
 * WrittenLines asks the same rules for their text and ReplaceDropFile puts the result in place.
 * Failures of the file steps end in Fault with the checkpoint the caller gave.
 */
#include "dropfile/text_drop_file.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/input_wait.h"
#include "platform/local_display.h"
#include "platform/run_time_fault.h"
#include "platform/text_screen.h"

namespace dropfile {
namespace {

// No real drop file comes near this; reading no more keeps memory bounded whatever the file.
constexpr size_t kMaxDropFileBytes = 64 * 1024;
constexpr uint8_t kLightRedOnBlack = 12;

// On the local screen only: the port is not open while the drop file is read.
void ShowReadError() {
  platform::TextScreen& screen = platform::Screen();
  screen.ClearRows(1, platform::TextScreen::kRows, 0x07);
  screen.Bell();
  screen.SetAttribute(kLightRedOnBlack);
  screen.SetCursor(19, 20);
  for (char c : std::string_view("Error reading System File!!")) {
    screen.WriteChar(static_cast<uint8_t>(c));
  }
  platform::Display().Refresh();
}

}  // namespace

std::string NameText(std::string_view text) {
  std::string name(text);
  BlankControlBytes(name);
  return name;
}

// The match is exact, so "y" or " Y" gives 0; a format whose lines are not trimmed has to trim
// first.
int16_t YFlag(std::string_view text) { return text == "Y" ? -1 : 0; }

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

void ReadPort(SessionRecord& record, const std::string& text) {
  record.comPortText = text;
  // The start is capped at the text's length because substr throws beyond it; "CO" leaves an empty
  // text to convert.
  record.comPort =
      NumberIn<int16_t>(std::string_view(text).substr(std::min<size_t>(3, text.size())));
}

void ReadUserRecordNumber(SessionRecord& record, const std::string& text) {
  // NumberIn clamps to the field's range, so 40000 is stored as 32767.
  record.userRecordNumber = NumberIn<int16_t>(text);
  record.isSysop = record.userRecordNumber == 1 ? 1 : 0;
}

void ReadLogonStamp(SessionRecord& record, const std::string& text) {
  record.logonStamp = text;
  // "10:05:33" gives "10:05", and "9:05 AM" gives "9:05" once the fifth character, a blank, is
  // trimmed.
  record.logonTimeText = TrimBlanks(std::string_view(text).substr(0, 5));
  record.logonMinute = platform::MinuteOfDay(record.logonTimeText);
}

std::string ClockShortDate() {
  platform::LocalTime now = platform::CurrentClock().Now();
  char text[16];
  // Each part is padded to two digits, so 7 March 2005 becomes 03-07-05.
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", now.month, now.day, now.year % 100);
  return text;
}

void LogonAtClock(SessionRecord& record) {
  record.logonTimeText = platform::ClockHoursMinutes();
  record.logonMinute = platform::MinuteOfDay(record.logonTimeText);
}

void RequireDropFile(std::string_view path, int16_t checkpoint) {
  if (platform::DosFileExists(path)) return;
  ShowReadError();
  platform::Pause(4);
  Fault(kFileNotFound, checkpoint);
}

std::string ReadDropFileText(std::string_view path, int16_t checkpoint) {
  RequireDropFile(path, checkpoint);
  std::optional<std::string> text = platform::ReadWholeFile(path, kMaxDropFileBytes);
  // A file that exists can still fail to be read, which ends in the same fault number but without
  // the screen message.
  if (!text) Fault(kFileNotFound, checkpoint);
  return std::move(*text);
}

std::vector<std::string> DropFileLines(std::string_view contents, size_t lineCount, LineTrim trim,
                                       size_t* linesInFile) {
  std::vector<std::string> lines;
  lines.reserve(lineCount);
  size_t count = 0;
  // Lines past lineCount are only counted, and only when the count is wanted.
  for (size_t start = 0; start < contents.size() && (count < lineCount || linesInFile);) {
    // A last line without a line end finds nothing, and the minimum makes it stop at the end of
    // the contents.
    size_t end = std::min(contents.find_first_of("\r\n", start), contents.size());
    std::string_view line = contents.substr(start, end - start);
    if (count++ < lineCount) {
      if (trim == LineTrim::kBlanks) {
        // On a line of blanks only, the prefix step removes everything; the suffix step then
        // removes 0, since npos + 1 wraps to 0.
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        line.remove_suffix(line.size() - (line.find_last_not_of(' ') + 1));
      }
      lines.emplace_back(line);
    }
    // CR LF counts as one line end and a lone CR or LF as one too, so "A\r\nB\rC" has three lines.
    // A line end at the very end of the contents does not start another line.
    bool crLf = end + 1 < contents.size() && contents[end] == '\r' && contents[end + 1] == '\n';
    start = end + (crLf ? 2 : 1);
  }
  if (linesInFile != nullptr) *linesInFile = count;
  lines.resize(lineCount);
  return lines;
}

void ApplyReadRules(std::span<const LineRule> rules, const std::vector<std::string>& lines,
                    SessionRecord& record) {
  // Rules run in table order, so a reader may use a field that an earlier line has set. A rule
  // whose line is missing still runs, with empty text.
  for (const LineRule& rule : rules) {
    size_t index = static_cast<size_t>(rule.line) - 1;
    static const std::string kMissing;
    rule.read(record, index < lines.size() ? lines[index] : kMissing);
  }
}

std::string WrittenLines(std::span<const LineRule> rules, size_t lineCount,
                         const SessionRecord& record) {
  std::string contents;
  contents.reserve(1024);
  // The count is capped because span::first must not be asked for more elements than there are.
  for (const LineRule& rule : rules.first(std::min(lineCount, rules.size()))) {
    contents += rule.write(record);
    contents += "\r\n";
  }
  return contents;
}

void ReplaceDropFile(std::string_view path, std::string_view contents, int16_t checkpoint) {
  // Replacing a read-only file through a rename would work all the same, so it is refused here.
  if (platform::DosFileReadOnly(path)) Fault(kPermissionDenied, checkpoint);
  int error = platform::WriteFileAtomically(path, contents);
  if (error != 0) Fault(static_cast<int16_t>(error), checkpoint);
}

}  // namespace dropfile
