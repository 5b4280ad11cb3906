#include "game/show_top_ten.h"

#include <optional>
#include <string>
#include <vector>

#include "door/get_input.h"
#include "door/show_file.h"
#include "dropfile/session_record.h"
#include "game/bulletin_path.h"
#include "game/score_file.h"
#include "platform/dos_files.h"
#include "platform/line_reader.h"
#include "platform/run_time_fault.h"
#include "screen/print_text.h"
#include "screen/screen_primitives.h"

namespace {

// Checkpoints by stretch of the routine: 9915 the question and 9923 the showing (neither
// faults of its own), and these three.
constexpr int16_t kScoreFileCheckpoint = 9920;
constexpr int16_t kOpeningCheckpoint = 9921;
constexpr int16_t kReadingCheckpoint = 9922;

constexpr size_t kBulletinLines = 14;

bool IsAnswer(std::string_view text, char letter) {
  return text.size() == 1 && (text[0] == letter || text[0] == letter - 'A' + 'a');
}

bool CallerDeclines() {
  PrintText("                Would you like to see the Top Ten List? [Y/n] > ",
            {.foreground = 14, .row = 11, .column = 1});
  GetInput({.maxLength = 1,
            .inputForeground = 10,
            .autoReturn = true,
            .promptForeground = 11,
            .echo = true});
  return IsAnswer(Session().inputText, 'N');
}

enum class ScoreFileState { kMissing, kDamaged, kRead };

// Takes bulletinPath from line 1 of the score file; a damaged score file (shorter than 10
// bytes) is deleted. Under the score file's lock, so that a node entering its score meanwhile
// never has its fresh file deleted.
ScoreFileState ReadBulletinPath() {
  ScoreFileLock lock(kScoreFileCheckpoint);
  std::string scoreFileName = ScoreFileName();
  if (!platform::DosFileExists(scoreFileName)) return ScoreFileState::kMissing;
  std::optional<platform::BoundedLines> read =
      platform::ReadFirstLines(scoreFileName, 1, kMaxScoreLineBytes);
  std::optional<int64_t> length = platform::FileLength(scoreFileName);
  if (!read || !length) Fault(kFileNotFound, kScoreFileCheckpoint);
  if (*length < 10) {
    platform::DeleteFile(scoreFileName);
    return ScoreFileState::kDamaged;
  }
  Session().bulletinPath = CheckedBulletinPath(read->lines.front());
  return ScoreFileState::kRead;
}

std::vector<std::string> ReadBulletin() {
  std::optional<platform::BoundedLines> read =
      platform::ReadFirstLines(Session().bulletinPath, kBulletinLines, kMaxScoreLineBytes);
  if (!read) Fault(kFileNotFound, kOpeningCheckpoint);
  if (read->lines.size() < kBulletinLines) Fault(kInputPastEnd, kReadingCheckpoint);
  return read->lines;
}

// The colours of the ANSI twin: title, date, rule, place 1, places 2 to 10, rule.
int16_t LineColour(size_t lineNumber) {
  if (lineNumber == 1) return 15;
  if (lineNumber == 2) return 10;
  if (lineNumber == 3 || lineNumber == kBulletinLines) return 14;
  if (lineNumber == 4) return 12;
  return 11;
}

}  // namespace

void ShowTopTen(std::string_view ask) {
  ClearScreen(0);
  if (IsAnswer(ask, 'Y') && CallerDeclines()) return;

  if (ReadBulletinPath() == ScoreFileState::kDamaged) {
    NewLine(2);
    PrintText("Sorry, couldn't find the Top Ten List!",
              {.foreground = 12, .beep = true, .newLine = true, .centre = true});
    PressEnter();
    return;
  }

  ClearScreen(0);
  std::vector<std::string> lines = ReadBulletin();
  for (size_t index = 0; index < lines.size(); ++index) {
    PrintText(lines[index], {.foreground = LineColour(index + 1), .newLine = true});
  }
  PressEnter();
}
