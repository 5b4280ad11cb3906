// DOS-style file services over Linux: names found without regard to case, backslashes as
// directory separators, text read with any line end, files rewritten whole through a
// temporary file and a rename so that nobody ever sees half a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path as Linux spells it: backslashes become slashes, and when the exact path does not
// exist each component is matched without regard to case. A component that matches nothing is
// kept as written (the caller may be about to create it).
std::string ResolveDosPath(std::string_view dosPath);
// The path last given to ResolveDosPath, which every file service uses: the file a run-time
// fault of the file services is about.
const std::string& LastFileLookedFor();

// Whether the file dosPath names lies in directory (a Linux path) or beneath it, both with their
// symbolic links followed; nothing when the file's own directory does not exist.
std::optional<bool> FileLiesWithin(std::string_view dosPath, std::string_view directory);

// True when a regular file of that name can be opened for reading.
bool DosFileExists(std::string_view dosPath);
// 0 when it can, else the DOS error number: 53 no such file, 76 no such directory, 75 not a
// file, 70 permission denied, 64 an empty name.
int DosOpenError(std::string_view dosPath);

// The file's length in bytes, or nothing when there is no such file.
std::optional<int64_t> FileLength(std::string_view dosPath);

// True when the file exists and carries DOS's read-only attribute: no write permission at all
// (also for root), or none for this process.
bool DosFileReadOnly(std::string_view dosPath);

// Opens a path (already resolved) only when it names a regular file, with flags added to
// O_CLOEXEC. A FIFO or a device is never opened, so that nothing blocks in open(), and counts
// as a missing file: -1 with errno ENOENT. A directory gives EISDIR.
int OpenRegularFile(const std::string& path, int flags);

// True when the last file that OpenRegularFile tried to open could not be opened for want of
// file descriptors (the process's limit or the system's): a file that looks missing but is not.
bool DescriptorsRanOut();

// The whole file (at most limit bytes of it), or nothing when it cannot be read or is no
// regular file.
std::optional<std::string> ReadWholeFile(std::string_view dosPath, size_t limit = SIZE_MAX);

// Splits text into lines at CR LF, LF alone or CR alone. A last line without a line end counts;
// a line end at the very end of the text does not start another line.
std::vector<std::string> SplitLines(std::string_view text);
// The same lines as views into text.
std::vector<std::string_view> SplitLineViews(std::string_view text);

// Where a write to a path lands. A path that is a symbolic link is written through only as
// the kernel's protected-symlinks rule has it, applied in every directory: each link of the
// chain made by the user the door runs as, by root or by the owner of the link's directory,
// and the file at its end an existing one owned by the user the door runs as. So a link
// planted by another user, or one that leads to a file of another user, is never followed by
// a door that runs as root.
struct WriteTarget {
  // The resolved path, or the file its links lead to; empty when refused.
  std::string path;
  bool throughLink = false;
  // Why the links may not be written through ("a link to /x, which another user owns").
  std::string refusal;
};
WriteTarget TargetOfWrite(std::string_view dosPath);

// Writes the file whole: a temporary file in the same directory, flushed, then renamed over
// the old one, keeping the old file's permission bits. A path that is a symbolic link has the
// file it points to replaced (the temporary file in that file's directory), so that a file
// shared through a link goes on being shared, under the rule of TargetOfWrite. Returns 0 on
// success or the DOS error number of the failure (76 path not found, 70 permission denied or
// a link that may not be followed, 61 disk full, 57 otherwise).
int WriteFileAtomically(std::string_view dosPath, std::string_view contents);

// Removes the temporary files that a WriteFileAtomically of a process no longer running left
// in the directory where dosPath is replaced. Run it only under the lock that every writer of
// that directory's files holds, so that no temporary file still being written is touched.
void RemoveStaleTemporaryFiles(std::string_view dosPath);

// Appends to the file, creating it when missing; through a symbolic link only under the rule
// of TargetOfWrite, into a file that exists. Returns 0 or a DOS error number as above.
int AppendToFile(std::string_view dosPath, std::string_view contents);

// Deletes the file; a missing file is no error.
void DeleteFile(std::string_view dosPath);

// Holds the exclusive lock on a lock file, created when missing, for its lifetime, waiting
// until the lock is granted. Closing the file releases the lock; the lock file itself stays,
// so that every process always locks the same file. With giveUp, the wait asks it between
// short sleeps and ends, without the lock, once it answers true (the caller has gone).
class ExclusiveLock {
 public:
  explicit ExclusiveLock(std::string_view dosPath, bool (*giveUp)() = nullptr);
  ~ExclusiveLock();
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

  // 0 while the lock is held, otherwise the DOS error number of the failure.
  int Error() const { return error_; }
  // True when giveUp ended the wait.
  bool GaveUp() const { return gaveUp_; }

 private:
  int descriptor_ = -1;
  int error_ = 0;
  bool gaveUp_ = false;
};

// The DOS error number for an errno value.
int DosErrorFromErrno(int error);

}  // namespace platform
