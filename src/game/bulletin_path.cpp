#include "game/bulletin_path.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "door/session_log.h"
#include "dropfile/session_record.h"
#include "game/score_file.h"
#include "platform/dos_files.h"
#include "platform/dos_text.h"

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

// The files the door itself reads or keeps in its directory: a bulletin written over one of them
// would destroy a question set, a screen, the scores or a log.
constexpr std::array<std::string_view, 16> kDoorFiles = {
    "QUEST1.DAT", "QUEST2.DAT", "QUEST3.DAT", "OPEN.DAT",  "MENU.DAT", "1.DAT",
    "2.DAT",      "3.DAT",      "H.DAT",      "HELP.DAT",  "Q.DAT",    "TAVOLI.BUL",
    "TAVOLI.LCK", "TAVOLI.LOG", "VELKOR.ERR", "TAVOLI.CFG"};

bool NamesADoorFile(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string name =
      platform::UpperCase(path.substr(slash == std::string_view::npos ? 0 : slash + 1));
  return std::find(kDoorFiles.begin(), kDoorFiles.end(), name) != kDoorFiles.end();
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
  } else if (NamesADoorFile(line)) {
    why = "names one of the door's own files";
  }
  if (why == nullptr) return std::string(line);
  std::string fallback = DefaultBulletinPath();
  LogEvent("error", "line 1 of " + ScoreFileName() + ", \"" + Shown(line) + "\", " + why +
                        ": the bulletins are written to " + fallback + " and " +
                        AnsiBulletinName(fallback));
  return fallback;
}
