#include "game/bulletin_path.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "door/session_log.h"
#include "dropfile/session_record.h"
#include "game/score_file.h"
#include "platform/dos_files.h"

namespace {

constexpr const char* kBulletinDirectoryVariable = "TAVOLI_BULLETIN_DIR";
// Enough of a rejected line to recognise it in the log.
constexpr size_t kShownBytes = 120;

bool PlainText(std::string_view text) {
  for (char c : text) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

// A path that stays in the door's directory by its words alone: not from the root, never up.
bool RelativeWithoutGoingUp(std::string_view path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool InAllowedDirectory(std::string_view path) {
  std::optional<bool> inDoorDirectory = platform::FileLiesWithin(path, ".");
  // A directory that does not exist yet is the write's fault to report, as long as it would lie
  // in the door's directory.
  if (!inDoorDirectory) return RelativeWithoutGoingUp(path);
  if (*inDoorDirectory) return true;
  const char* allowed = std::getenv(kBulletinDirectoryVariable);
  return allowed != nullptr && *allowed != '\0' &&
         platform::FileLiesWithin(path, allowed).value_or(false);
}

// The line as the log can show it: bytes outside printable text as \xHH, cut when long.
std::string Shown(std::string_view line) {
  std::string shown;
  for (char c : line.substr(0, kShownBytes)) {
    if (c >= ' ' && c <= '~') {
      shown += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      shown += escaped;
    }
  }
  return line.size() > kShownBytes ? shown + "..." : shown;
}

}  // namespace

std::string DefaultBulletinPath() { return Session().programShortName + ".BLT"; }

std::string CheckedBulletinPath(std::string_view line) {
  const char* why = nullptr;
  if (!PlainText(line)) {
    why = "is not plain printable text";
  } else if (!InAllowedDirectory(line)) {
    why = "names a directory outside the door's directory and TAVOLI_BULLETIN_DIR";
  }
  if (why == nullptr) return std::string(line);
  std::string fallback = DefaultBulletinPath();
  LogEvent("error", "line 1 of " + ScoreFileName() + ", \"" + Shown(line) + "\", " + why +
                        ": the bulletins are written to " + fallback + " and " +
                        AnsiBulletinName(fallback));
  return fallback;
}
