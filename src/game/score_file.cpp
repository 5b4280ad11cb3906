#include "game/score_file.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "door/session_end.h"
#include "door/session_log.h"
#include "dropfile/name_case.h"
#include "dropfile/session_record.h"
#include "game/bulletin_path.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/dos_text.h"
#include "platform/input_wait.h"
#include "platform/line_reader.h"
#include "platform/run_time_fault.h"
#include "platform/serial_port.h"

namespace {

// Checkpoints: the score file's reading and creation, then the bulletin writing.
constexpr int16_t kReadingCheckpoint = 0;
constexpr int16_t kWritingCheckpoint = 9910;

constexpr std::string_view kCrLf = "\r\n";
constexpr char kEscape = 27;
constexpr size_t kScoreColumn = 57;

std::string TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpper(a[i]) != ToUpper(b[i])) return false;
  }
  return true;
}

std::string Blanks(long count) { return std::string(count > 0 ? count : 0, ' '); }

// The score before a line's first comma.
int32_t ScoreFromText(std::string_view text) {
  return platform::ClampedTo<int32_t>(platform::NumberIgnoringBlanks(text));
}

std::string FreshScoreFile() {
  std::string text = DefaultBulletinPath() + std::string(kCrLf);
  for (int place = 1; place <= 10; ++place) text += "0,NO NAME" + std::string(kCrLf);
  return text;
}

// A read-only file is kept as the sysop made it: replacing it through a rename would succeed.
// A link that may not be written through is refused with the reason.
void RefuseUnwritable(std::string_view dosPath, int16_t checkpoint) {
  std::string refusal = platform::TargetOfWrite(dosPath).refusal;
  if (!refusal.empty()) {
    NoteFaultDetail(std::string(dosPath) + " is " + refusal + ": it is not written through");
    Fault(kPermissionDenied, checkpoint);
  }
  if (platform::DosFileReadOnly(dosPath)) Fault(kPermissionDenied, checkpoint);
}

void WriteOrFault(std::string_view dosPath, std::string_view contents, int16_t checkpoint) {
  if (dosPath.empty()) Fault(kBadFileName, checkpoint);
  RefuseUnwritable(dosPath, checkpoint);
  if (int error = platform::WriteFileAtomically(dosPath, contents)) Fault(error, checkpoint);
}

void NoteLongScoreLine(std::string_view fileName) {
  LogEvent("warning", "the score file " + std::string(fileName) + " has a line longer than " +
                          std::to_string(kMaxScoreLineBytes) + " bytes: it is read cut at " +
                          std::to_string(kMaxScoreLineBytes));
}

std::string ReadScoresHoldingLock(ScoreTable& table) {
  std::string scoreFileName = ScoreFileName();
  std::optional<int64_t> length = platform::FileLength(scoreFileName);
  if (!length || *length < 10) {
    WriteOrFault(scoreFileName, FreshScoreFile(), kReadingCheckpoint);
  }
  std::optional<platform::BoundedLines> read =
      platform::ReadFirstLines(scoreFileName, table.size() + 1, kMaxScoreLineBytes);
  if (!read) {
    Fault(platform::FileLength(scoreFileName) ? kPermissionDenied : kFileNotFound,
          kReadingCheckpoint);
  }
  const std::vector<std::string>& lines = read->lines;
  if (lines.size() < 11) Fault(kInputPastEnd, kReadingCheckpoint);
  if (read->cut) NoteLongScoreLine(scoreFileName);

  Session().bulletinPath = CheckedBulletinPath(lines[0]);
  for (size_t place = 0; place < table.size(); ++place) {
    table[place] = ParseScoreLine(lines[place + 1]);
  }
  return scoreFileName;
}

// The title or date line, preceded by half the room left on an 80-column line.
long CentringRoom(std::string_view text) { return (80 - static_cast<long>(text.size())) / 2; }

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string DateLine(const platform::LocalTime& now) {
  return "Last updated on " + TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" +
         std::to_string(now.year) + " at " + TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
}

std::string PlaceText(int place, const ScoreEntry& entry) {
  return " " + std::to_string(place) + ". " + entry.name;
}

std::string RightAlignedScore(int32_t score) {
  std::string digits = std::to_string(score);
  return Blanks(10 - static_cast<long>(digits.size())) + digits;
}

// Places 1 to 9 start their place text in column 11, place 10 one column earlier, so that all
// names begin in column 15; a place text reaching the score's column pushes the score onto a
// line of its own.
std::string PlainPlaceLines(int place, const ScoreEntry& entry) {
  std::string line = Blanks(place < 10 ? 10 : 9) + PlaceText(place, entry);
  if (line.size() >= kScoreColumn) {
    line += std::string(kCrLf) + Blanks(kScoreColumn - 1);
  } else {
    line += Blanks(static_cast<long>(kScoreColumn - 1 - line.size()));
  }
  return line + RightAlignedScore(entry.score) + std::string(kCrLf);
}

std::string AnsiPlaceLine(int place, const ScoreEntry& entry) {
  std::string colour = std::string(1, kEscape) + (place == 1 ? "[1;31;40m" : "[1;36;40m");
  std::string placeText = PlaceText(place, entry);
  long moveToScore = (place < 10 ? 49 : 50) - static_cast<long>(placeText.size());
  return colour + kEscape + (place < 10 ? "[11C" : "[10C") + placeText + colour + kEscape + "[" +
         std::to_string(moveToScore) + "C" + RightAlignedScore(entry.score) + std::string(kCrLf);
}

std::string AnsiCentredLine(std::string_view colour, std::string_view text) {
  return kEscape + std::string(colour) + kEscape + "[" + std::to_string(CentringRoom(text)) + "C" +
         std::string(text) + std::string(kCrLf);
}

struct BulletinTexts {
  std::string plain;
  std::string scoreFile;
  std::string ansi;
};

BulletinTexts FormatBulletins(std::string_view bulletinPath, const ScoreTable& table,
                              const platform::LocalTime& now) {
  std::string title = Session().programTitle + " Top Ten Scores";
  std::string dateLine = DateLine(now);
  std::string plainRule = std::string(79, '=') + std::string(kCrLf);
  std::string ansiRule =
      kEscape + std::string("[1;33;40m") + std::string(79, '\xCD') + std::string(kCrLf);

  BulletinTexts texts;
  texts.plain = Blanks(CentringRoom(title)) + title + std::string(kCrLf) +
                Blanks(CentringRoom(dateLine)) + dateLine + std::string(kCrLf) + plainRule;
  texts.ansi =
      AnsiCentredLine("[1;37;40m", title) + AnsiCentredLine("[1;32;40m", dateLine) + ansiRule;
  texts.scoreFile = std::string(bulletinPath) + std::string(kCrLf);
  for (size_t index = 0; index < table.size(); ++index) {
    int place = static_cast<int>(index) + 1;
    const ScoreEntry& entry = table[index];
    texts.scoreFile += NumberStyle(entry.score) + "," + entry.name + std::string(kCrLf);
    texts.plain += PlainPlaceLines(place, entry);
    texts.ansi += AnsiPlaceLine(place, entry);
  }
  texts.plain += plainRule;
  texts.ansi += ansiRule;
  return texts;
}

}  // namespace

ScoreFileLock::ScoreFileLock(int16_t checkpoint) {
  std::string name = TrimBlanks(Session().programShortName) + ".LCK";
  lock_.emplace(name, platform::CallerGoneWhileWaiting);
  if (lock_->GaveUp()) {
    platform::RunCarrierLossHandler();
    // A door that plays on without its caller waits on for the lock.
    lock_.emplace(name);
  }
  if (lock_->Error() != 0) Fault(static_cast<int16_t>(lock_->Error()), checkpoint);
}

std::string ScoreFileName() { return TrimBlanks(Session().programShortName) + ".BUL"; }

std::string ReadScores(ScoreTable& table) {
  ScoreFileLock lock(kReadingCheckpoint);
  return ReadScoresHoldingLock(table);
}

void AddScore(int32_t score) {
  ScoreFileLock lock(kReadingCheckpoint);
  ScoreTable table;
  std::string scoreFileName = ReadScoresHoldingLock(table);
  PlaceScore(table, score, Session().userName);
  for (const std::string& path :
       {scoreFileName, Session().bulletinPath, AnsiBulletinName(Session().bulletinPath)}) {
    platform::RemoveStaleTemporaryFiles(path);
  }
  WriteBulletins(scoreFileName, Session().bulletinPath, table);
}

void WriteBulletins(std::string_view scoreFileName, std::string_view bulletinPath,
                    const ScoreTable& table) {
  std::string ansiPath = AnsiBulletinName(bulletinPath);
  BulletinTexts texts = FormatBulletins(bulletinPath, table, platform::CurrentClock().Now());
  // All three or none: a read-only one stops the writing before any file has changed.
  for (std::string_view path : {bulletinPath, scoreFileName, std::string_view(ansiPath)}) {
    if (!path.empty()) RefuseUnwritable(path, kWritingCheckpoint);
  }
  WriteOrFault(bulletinPath, texts.plain, kWritingCheckpoint);
  WriteOrFault(scoreFileName, texts.scoreFile, kWritingCheckpoint);
  // A plain name whose eighth character is already a G has no distinct ANSI twin; writing one
  // would replace the plain bulletin that the callers are shown.
  if (!EqualWithoutCase(ansiPath, bulletinPath)) {
    WriteOrFault(ansiPath, texts.ansi, kWritingCheckpoint);
  }
}

std::string AnsiBulletinName(std::string_view plainPath) {
  size_t lastSeparator = plainPath.find_last_of("\\/");
  size_t nameStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
  std::string directory(plainPath.substr(0, nameStart));
  std::string_view name = plainPath.substr(nameStart);

  size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    return directory + std::string(name.substr(0, name.size() < 8 ? name.size() : 7)) + "G";
  }
  size_t baseLength = dot == 8 ? 7 : dot;
  return directory + std::string(name.substr(0, baseLength)) + "G" + std::string(name.substr(dot));
}

void PlaceScore(ScoreTable& table, int32_t score, std::string_view userName) {
  size_t placeGivenUp = table.size() - 1;
  for (size_t place = 0; place < table.size(); ++place) {
    if (EqualWithoutCase(table[place].name, userName)) {
      if (table[place].score >= score) return;
      placeGivenUp = place;
      break;
    }
  }
  size_t newPlace = 0;
  while (newPlace < table.size() && table[newPlace].score >= score) ++newPlace;
  if (newPlace == table.size()) return;

  for (size_t place = placeGivenUp; place > newPlace; --place) table[place] = table[place - 1];
  table[newPlace] = {score, std::string(userName)};
  NameCase(table[newPlace].name);
}

ScoreEntry ParseScoreLine(std::string_view line) {
  size_t comma = line.find(',');
  if (comma == std::string_view::npos) return {};
  // A name stored by an older door may still hold control bytes: they are never shown.
  ScoreEntry entry{ScoreFromText(line.substr(0, comma)), std::string(line.substr(comma + 1))};
  BlankControlBytes(entry.name);
  return entry;
}
