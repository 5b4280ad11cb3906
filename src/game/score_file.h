// The score module: the top-ten table kept in the score file (TAVOLI.BUL), published as a
// plain bulletin and an ANSI twin. Several nodes may quit at once, so every change of the
// score file happens under an exclusive lock on a lock file beside it, and every file is
// replaced whole, so that no score is lost and no reader sees half a file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

// A line of the score file or of a bulletin longer than this is read cut at it.
inline constexpr size_t kMaxScoreLineBytes = 1024;

struct ScoreEntry {
  int32_t score = 0;
  std::string name;
};

// Places 1 to 10, place 1 the best.
using ScoreTable = std::array<ScoreEntry, 10>;

// Holds the exclusive lock on the score file's lock file (trimmed programShortName + ".LCK"
// in the current directory) for its lifetime, waiting until it is granted. A caller who hangs
// up meanwhile runs the carrier-loss handler at once (which ends the session, the score not
// entered). A lock file that cannot be opened is a run-time fault with the given checkpoint.
class ScoreFileLock {
 public:
  explicit ScoreFileLock(int16_t checkpoint);
  ScoreFileLock(const ScoreFileLock&) = delete;
  ScoreFileLock& operator=(const ScoreFileLock&) = delete;

 private:
  std::optional<platform::ExclusiveLock> lock_;
};

// Trimmed programShortName + ".BUL".
std::string ScoreFileName();

// Reads the score file into table, making it afresh when it is missing or shorter than 10
// bytes; sets bulletinPath from its line 1 and gives the score file's name.
std::string ReadScores(ScoreTable& table);

// Enters the caller's score for this run under the lock and rewrites all three files.
void AddScore(int32_t score);

// Writes the plain bulletin, the score file and the ANSI bulletin, in this order.
void WriteBulletins(std::string_view scoreFileName, std::string_view bulletinPath,
                    const ScoreTable& table);

// The ANSI bulletin's path: the plain bulletin's name with a "G" before its extension.
std::string AnsiBulletinName(std::string_view plainPath);

// AddScore's change of the table: the caller (found by name without regard to case) holds at
// most one place, and a score takes a place only from a strictly lower one.
void PlaceScore(ScoreTable& table, int32_t score, std::string_view userName);

// One place line of the score file: the number before the first comma, the name after it.
ScoreEntry ParseScoreLine(std::string_view line);
