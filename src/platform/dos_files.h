// DOS-style file services over Linux: names found without regard to case, backslashes as
// directory separators, text read with any line end, files rewritten whole through a
// temporary file and a rename so that nobody ever sees half a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path as Linux spells it: backslashes become slashes, and when the exact path does not
// exist each component is matched without regard to case. A component that matches nothing is
// kept as written (the caller may be about to create it).
std::string ResolveDosPath(std::string_view dosPath);

// True when a regular file of that name can be opened for reading.
bool DosFileExists(std::string_view dosPath);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(std::string_view dosPath);

// Splits text into lines at CR LF, LF alone or CR alone. A last line without a line end counts;
// a line end at the very end of the text does not start another line.
std::vector<std::string> SplitLines(std::string_view text);

// Writes the file whole: a temporary file in the same directory, flushed, then renamed over
// the old one, keeping the old file's permission bits. Returns 0 on success or the DOS error
// number of the failure (76 path not found, 70 permission denied, 61 disk full, 57 otherwise).
int WriteFileAtomically(std::string_view dosPath, std::string_view contents);

// Appends to the file, creating it when missing. Returns 0 or a DOS error number as above.
int AppendToFile(std::string_view dosPath, std::string_view contents);

// Deletes the file; a missing file is no error.
void DeleteFile(std::string_view dosPath);

// The DOS error number for an errno value.
int DosErrorFromErrno(int error);

}  // namespace platform
