// The program's own installation and the copying of its shipped files into a door directory.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The directory the running program is installed in, its symbolic links followed; empty when
// the system does not tell.
std::string ProgramDirectory();

// The names of the regular files in the directory, sorted; nothing when it cannot be read.
std::vector<std::string> RegularFileNames(const std::string& directory);

// The name of the directory's entry (of any kind) that equals name without regard to case,
// as the door finds its files; empty when there is none.
std::string EntryNamedWithoutCase(const std::string& directory, const std::string& name);

// Makes the directory and any missing folders above it. Returns the reason it could not,
// empty on success (also when it is there already).
std::string MakeDirectories(const std::string& directory);

// Copies the file to a name that nothing holds yet: whatever is at `to` already is never
// replaced, not even when it appears between the look and the copy. On a failure, reason says
// why.
enum class CopyOutcome { kCopied, kAlreadyThere, kFailed };
CopyOutcome CopyToNewFile(const std::string& from, const std::string& to, std::string& reason);

}  // namespace platform
