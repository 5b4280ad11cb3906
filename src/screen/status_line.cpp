#include "screen/status_line.h"

#include <algorithm>
#include <string>

#include "dropfile/session_record.h"
#include "platform/clock.h"
#include "platform/text_screen.h"

namespace {

constexpr uint8_t kStatusColour = 0x70;  // black on light grey
constexpr uint8_t kNodeColour = 0x4E;    // yellow on red
constexpr uint8_t kFlagColour = 0xF0;    // blinking black on grey

// Writes text on the status rows from (row, column); text past column 80 of row 24 goes on in
// row 25. Gives the column after the text.
int PutStatusText(int row, int column, std::string_view text, uint8_t attribute) {
  platform::TextScreen& screen = platform::Screen();
  for (char c : text) {
    if (column > 80) {
      if (row >= 25) break;
      ++row;
      column = 1;
    }
    screen.Put(row, column++, {static_cast<uint8_t>(c), attribute});
  }
  return column;
}

// A number as PRINT USING shows it in a field of '#' and ',' characters: right-aligned,
// thousands separated when the field has a comma, "%" in front when it does not fit.
std::string Using(int value, std::string_view field) {
  std::string digits = std::to_string(value);
  if (field.find(',') != std::string_view::npos) {
    for (int at = static_cast<int>(digits.size()) - 3; at > 0 && digits[at - 1] != '-'; at -= 3) {
      digits.insert(static_cast<size_t>(at), ",");
    }
  }
  if (digits.size() > field.size()) return "%" + digits;
  return std::string(field.size() - digits.size(), ' ') + digits;
}

std::string TimesOnText(int16_t timesOn) {
  if (timesOn > 9999) return Using(timesOn, "##,###");
  if (timesOn > 999) return Using(timesOn, "#,###");
  if (timesOn > 99) return Using(timesOn, "###");
  if (timesOn > 9) return Using(timesOn, "##");
  return (timesOn < 0 ? "" : " ") + std::to_string(timesOn) + " ";
}

void PutMinutes(int row, int16_t minutes) {
  if (minutes > 999) {
    PutStatusText(row, 70, Using(minutes, "####"), kStatusColour);
  } else {
    PutStatusText(row, 71, Using(minutes, "###"), kStatusColour);
  }
}

std::string NodeText(int16_t node) { return std::to_string(node) + (node < 10 ? " " : ""); }

// Blanks both status rows with the scroll window opened to them.
void BeginStatusRows() {
  platform::TextScreen& screen = platform::Screen();
  screen.SetCursorVisible(false);
  screen.SetScrollWindow(1, 25);
  for (int row = 24; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) screen.Put(row, column, {' ', kStatusColour});
  }
}

void EndStatusRows() {
  platform::TextScreen& screen = platform::Screen();
  SessionRecord& session = Session();
  screen.SetScrollWindow(1, 23);
  screen.SetAttribute(0x0F);
  screen.SetCursor(session.cursorRow, session.cursorColumn);
  screen.SetCursorVisible(true);
}

}  // namespace

void DrawStatusLine() {
  RecomputeTimeCounters();
  SessionRecord& session = Session();
  if (!LocalDisplayOn(session)) return;
  BeginStatusRows();
  session.helpLineShown = 0;

  int column = PutStatusText(24, 1, NodeText(session.nodeNumber), kNodeColour);
  std::string speed = "(" + session.connectSpeed +
                      (!IsLocalSession(session) && session.errorCorrecting != 0 ? "E" : "") + ") ";
  column = PutStatusText(24, column, speed + session.userName, kStatusColour);

  std::string title = session.programTitle + session.programVersion;
  int titleColumn = (79 - static_cast<int>(title.size())) / 2;
  if (column > titleColumn) titleColumn = column + 2;
  PutStatusText(24, titleColumn, title, kStatusColour);

  PutMinutes(24, session.minutesUsed);
  if (session.dropFileType == DropFileType::kPcboardSys ||
      session.dropFileType == DropFileType::kUsersSys) {
    PutStatusText(24, 74, session.sysopNextFlag, kFlagColour);
  }
  PutStatusText(24, 75, session.logonTimeText, kStatusColour);

  PutStatusText(25, 1, HasAnsi(session) ? "G" : "A", kStatusColour);
  PutStatusText(25, 3, "(" + session.lastCallDate + ")  ", kStatusColour);
  PutStatusText(25, 15, "Sec(0)=" + std::to_string(session.securityLevel), kStatusColour);
  column = PutStatusText(25, 27, "Times On=" + TimesOnText(session.timesOn), kStatusColour);
  PutStatusText(25, column,
                "  Up:Dn=" + std::to_string(session.totalUploads) + ":" +
                    std::to_string(session.totalDownloads),
                kStatusColour);
  PutStatusText(25, 60, "HOME=Help", kStatusColour);
  PutMinutes(25, session.minutesLeft);
  PutStatusText(25, 75, platform::ClockHoursMinutes(), kStatusColour);
  EndStatusRows();
}

void ToggleHelpLine() {
  SessionRecord& session = Session();
  if (session.helpLineShown == 1) {
    session.helpLineShown = 0;
    if (LocalDisplayOn(session)) DrawStatusLine();
    return;
  }
  session.helpLineShown = 1;
  if (!LocalDisplayOn(session)) return;
  BeginStatusRows();
  int column = PutStatusText(24, 1, NodeText(session.nodeNumber), kNodeColour);
  std::string keys;
  if (session.dropFileType == DropFileType::kPcboardSys ||
      session.dropFileType == DropFileType::kUsersSys) {
    keys =
        "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1A = Level+   \x1B = Level-";
  } else {
    keys =
        " \x18 = Add Time     \x19 = Subtract Time     \x1A = Add Level     \x1B = Subtract Level ";
  }
  PutStatusText(24, column, keys, kStatusColour);
  PutStatusText(25, 1,
                "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat",
                kStatusColour);
  auto yesNo = [](int16_t flag) { return flag == -1 ? "Y" : "N"; };
  PutStatusText(25, 12, yesNo(session.printerOn), kStatusColour);
  PutStatusText(25, 24, yesNo(session.pageBell), kStatusColour);
  PutStatusText(25, 47, yesNo(session.callerAlarm), kStatusColour);
  EndStatusRows();
}
