// Whether the door may write where it keeps its files, asked before a caller plays rather than
// found out when the score is entered.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct WriteProblem {
  std::string reason;     // the file and the system's words for the error
  bool outOfDescriptors;  // the cause is the limit of open files, not the directory
};

// Why the process cannot write in the current directory, or nothing when it can: it must be
// able to make a new file there (a probe file, removed at once) and to append to each of the
// named files that exist (opened and closed again unchanged).
std::optional<WriteProblem> CurrentDirectoryWriteProblem(std::span<const std::string_view> files);

// True when count more files can be open at once now (descriptors taken and given back).
bool CanOpenMoreFiles(int count);
// The process's limit of open files (ulimit -n).
long OpenFileLimit();

// The current directory, absolute; "." when the system does not tell.
std::string CurrentDirectoryPath();

// The user the process runs as, by name and number: "bbs (uid 1001)".
std::string EffectiveUserText();

}  // namespace platform
