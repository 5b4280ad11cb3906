/*
 * Gives DOS-style paths a meaning on a case-sensitive file system and does the reading, writing
 * and locking on top of that. A path is first turned into a Unix path by ResolveDosPath; the
 * writers go on through TargetOfWrite, which follows symbolic links itself and refuses some of
 * them. Whole-file writes go to a temporary file that is renamed into place, while appends write
 * to the file itself. System errors are turned into DOS error numbers by DosErrorFromErrno, with 0
 * for success. The last path looked for, the descriptor shortage flag and the temporary file
 * serial are process-wide and kept without locking.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"

namespace platform {
namespace {

// lstat() does not follow the last link, so a dangling link counts as existing and no other
// spelling of its name is searched for.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The entry of directory whose name equals component without regard to case, if any.
std::optional<std::string> FindWithoutCase(const std::string& directory,
                                           const std::string& component) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = readdir(dir)) {
    // When several names differ only in case, the first in readdir() order wins.
    if (strcasecmp(entry->d_name, component.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// write() may take only part of the bytes, so the rest is offered again. On false, errno still
// holds the reason for the caller to translate.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// "name" gives ".", "/name" gives "/" and "/a/b" gives "/a".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A write that a symbolic link may not carry is refused as a file that may not be written.
constexpr int kRefusedLink = 70;

std::string& LastPath() {
  static std::string path;
  return path;
}

bool& DescriptorShortage() {
  static bool shortage = false;
  return shortage;
}

}  // namespace

const std::string& LastFileLookedFor() { return LastPath(); }

bool DescriptorsRanOut() { return DescriptorShortage(); }

std::string ResolveDosPath(std::string_view dosPath) {
  LastPath() = dosPath;
  std::string path(dosPath);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.empty() || Exists(path)) return path;

  std::string resolved;
  size_t start = 0;
  if (path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  bool matching = true;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    // Empty components come from doubled or trailing slashes; resolved already ends in a slash
    // there, so nothing is added.
    if (!component.empty()) {
      std::string candidate = resolved + component;
      if (matching && !Exists(candidate)) {
        std::string directory = resolved.empty() ? "." : resolved;
        if (auto found = FindWithoutCase(directory, component)) {
          candidate = resolved + *found;
        } else {
          // Below a missing component nothing can be found, so the remaining ones are kept as
          // typed without further searching.
          matching = false;
        }
      }
      resolved = candidate;
      if (end < path.size()) resolved += '/';
    }
    start = end + 1;
  }
  return resolved;
}

// Compares directories after realpath(), so the file itself need not exist. No answer means the
// file's own directory could not be resolved; an outer directory that cannot be resolved gives
// false.
std::optional<bool> FileLiesWithin(std::string_view dosPath, std::string_view directory) {
  char* own = realpath(DirectoryOf(ResolveDosPath(dosPath)).c_str(), nullptr);
  if (own == nullptr) return std::nullopt;
  std::string fileDirectory = own;
  std::free(own);
  char* outer = realpath(std::string(directory).c_str(), nullptr);
  if (outer == nullptr) return false;
  std::string within = outer;
  std::free(outer);
  // The closing slash keeps a mere name prefix from matching: "/a/bc" does not start with "/a/b/",
  // while "/a/b" plus a slash equals it.
  if (within.back() != '/') within += '/';
  return fileDirectory + "/" == within || fileDirectory.starts_with(within);
}

bool DosFileExists(std::string_view dosPath) { return DosOpenError(dosPath) == 0; }

int DosOpenError(std::string_view dosPath) {
  if (dosPath.empty()) return 64;
  std::string path = ResolveDosPath(dosPath);
  struct stat info {};
  // A missing file gives 53 here, whereas DosErrorFromErrno would make ENOENT 76; ENOTDIR still
  // becomes 76.
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT ? 53 : DosErrorFromErrno(errno);
  // A FIFO or a device is as good as missing; only a directory is the wrong kind of file.
  if (!S_ISREG(info.st_mode)) return S_ISDIR(info.st_mode) ? 75 : 53;
  return access(path.c_str(), R_OK) == 0 ? 0 : DosErrorFromErrno(errno);
}

std::optional<int64_t> FileLength(std::string_view dosPath) {
  std::string path = ResolveDosPath(dosPath);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_size;
}

bool DosFileReadOnly(std::string_view dosPath) {
  std::string path = ResolveDosPath(dosPath);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  // The mode bits are looked at as well because access() lets root write to a file that has no
  // write permission at all.
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

// Expects a path that is already resolved. On -1 errno tells why, with a FIFO or device reported
// as ENOENT, as if missing. The type is checked before open(), since opening a device can have
// effects of its own, and again on the descriptor, which can no longer be swapped.
int OpenRegularFile(const std::string& path, int flags) {
  struct stat info {};
  auto notRegular = [&info] {
    errno = S_ISDIR(info.st_mode) ? EISDIR : ENOENT;
    return -1;
  };
  if (stat(path.c_str(), &info) != 0) return -1;
  if (!S_ISREG(info.st_mode)) return notRegular();
  // The file may have been swapped for a FIFO since: O_NONBLOCK keeps open() from waiting.
  int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // Overwritten by each open() tried here, so a later success clears an earlier shortage.
  DescriptorShortage() = fd < 0 && (errno == EMFILE || errno == ENFILE);
  if (fd < 0) return -1;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return notRegular();
  }
  // O_NONBLOCK was wanted only for the open() itself; callers get a descriptor with ordinary
  // blocking status.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// An empty file gives an empty string; nullopt means that the file could not be opened. Contents
// beyond limit bytes are left unread.
std::optional<std::string> ReadWholeFile(std::string_view dosPath, size_t limit) {
  int fd = OpenRegularFile(ResolveDosPath(dosPath), O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string contents;
  struct stat status {};
  if (fstat(fd, &status) == 0 && status.st_size > 0) {
    // The size only saves reallocations: a file that grows meanwhile is still read on, up to the
    // limit.
    contents.reserve(std::min(static_cast<size_t>(status.st_size), limit));
  }
  char buffer[65536];
  while (contents.size() < limit) {
    ssize_t got = read(fd, buffer, std::min(sizeof buffer, limit - contents.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    contents.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return contents;
}

// CR, LF and CR LF each end a line, so "a\r\nb\n\nc" gives "a", "b", "" and "c". An ending at the
// very end of the text adds no empty line, and empty text gives no lines. The views point into
// text, which must outlive them.
std::vector<std::string_view> SplitLineViews(std::string_view text) {
  std::vector<std::string_view> lines;
  // The next CR and the next LF at or after from, or the end: each is looked for again only
  // once a line has passed it, so that a text without one of them is scanned once.
  auto next = [text](char end, size_t from) {
    const void* at = std::memchr(text.data() + from, end, text.size() - from);
    return at == nullptr ? text.size()
                         : static_cast<size_t>(static_cast<const char*>(at) - text.data());
  };
  size_t carriageReturn = next('\r', 0);
  size_t lineFeed = next('\n', 0);
  size_t start = 0;
  while (start < text.size()) {
    if (carriageReturn < start) carriageReturn = next('\r', start);
    if (lineFeed < start) lineFeed = next('\n', start);
    const size_t end = std::min(carriageReturn, lineFeed);
    lines.push_back(text.substr(start, end - start));
    if (end == text.size()) break;
    // Steps over both bytes of a CR LF pair, which would otherwise yield an extra empty line; LF
    // followed by CR counts as two endings.
    start = end + (end == carriageReturn && end + 1 == lineFeed ? 2 : 1);
  }
  return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string_view> views = SplitLineViews(text);
  return std::vector<std::string>(views.begin(), views.end());
}

// An error not listed, such as EIO, becomes 57, so the result is never 0 and callers can keep 0
// for success.
int DosErrorFromErrno(int error) {
  switch (error) {
    case EMFILE:
    case ENFILE:
      return 67;
    case ENOENT:
    case ENOTDIR:
      return 76;
    case EACCES:
    case EPERM:
    case EROFS:
      return 70;
    case ENOSPC:
    case EDQUOT:
      return 61;
    case ENAMETOOLONG:
    case EINVAL:
      return 64;
    default:
      return 57;
  }
}

// Follows the links at the end of the path one at a time, so that each can be judged. An empty
// path in the result means refused, with the reason in refusal. A file reached through a link must
// exist and belong to the effective user; one named directly is returned whoever owns it.
WriteTarget TargetOfWrite(std::string_view dosPath) {
  WriteTarget target{.path = ResolveDosPath(dosPath), .throughLink = false, .refusal = {}};
  const uid_t door = geteuid();
  // As many links as the kernel follows; a longer chain (or a loop) is refused.
  for (int link = 0; link < 40; ++link) {
    const std::string& path = target.path;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
      // Without a link on the way, a file that is not there yet is fine: the writer will create
      // it.
      if (!target.throughLink) return target;
      bool missing = errno == ENOENT || errno == ENOTDIR;
      target.refusal = "a link to " + path +
                       (missing ? ", which does not exist" : ", which cannot be looked at");
    } else if (!S_ISLNK(info.st_mode)) {
      if (!target.throughLink || info.st_uid == door) return target;
      target.refusal = "a link to " + path + ", which another user owns";
    } else {
      struct stat directory {};
      // A link is followed when it was made by the effective user, by root or by the owner of the
      // directory it lies in.
      bool ownLink =
          info.st_uid == door || info.st_uid == 0 ||
          (stat(DirectoryOf(path).c_str(), &directory) == 0 && directory.st_uid == info.st_uid);
      char next[4096];
      ssize_t length = readlink(path.c_str(), next, sizeof next - 1);
      if (!ownLink) {
        target.refusal = "a link that another user made";
      } else if (length > 0) {
        std::string linked(next, static_cast<size_t>(length));
        // A relative link counts from its own directory: "/a/b/log" pointing to "../c/log" becomes
        // "/a/b/../c/log".
        target.path = linked[0] == '/' ? linked : DirectoryOf(path) + "/" + linked;
        target.throughLink = true;
        continue;
      } else {
        target.refusal = "a link that cannot be read";
      }
    }
    // Cleared only now, since path refers to this same string and the refusal texts above are
    // built from it.
    target.path.clear();
    return target;
  }
  return {.path = {}, .throughLink = true, .refusal = "a chain of links too long to follow"};
}

// Looks in the directory where WriteFileAtomically would put its temporary files for this path,
// links followed, and removes those whose process has ended.
void RemoveStaleTemporaryFiles(std::string_view dosPath) {
  WriteTarget target = TargetOfWrite(dosPath);
  if (target.path.empty()) return;
  std::string directory = DirectoryOf(target.path);
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    int pid = 0;
    unsigned serial = 0;
    char end = 0;
    // The trailing %c catches names with something after the serial: ".tavoli-tmp.123.4" converts
    // two fields and is taken, ".tavoli-tmp.123.4x" converts three and is skipped.
    if (std::sscanf(entry->d_name, ".tavoli-tmp.%d.%u%c", &pid, &serial, &end) != 2) continue;
    if (pid <= 0 || pid == getpid()) continue;
    // Signal 0 only asks whether the process exists. Only ESRCH proves it gone; EPERM means it
    // runs under another user, whose file must stay.
    if (kill(pid, 0) != 0 && errno == ESRCH) unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

// Readers see either the old contents or the new, since rename() replaces the name in one step.
// The temporary file lies in the target's directory because rename() cannot cross file systems.
int WriteFileAtomically(std::string_view dosPath, std::string_view contents) {
  WriteTarget target = TargetOfWrite(dosPath);
  if (target.path.empty()) return kRefusedLink;
  const std::string& path = target.path;
  std::string directory = DirectoryOf(path);
  mode_t mode = 0644;
  struct stat old {};
  if (stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;

  static unsigned serial = 0;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%d.%u", static_cast<int>(getpid()), ++serial);
    temporary = directory + "/.tavoli-tmp" + suffix;
    // O_EXCL makes a name already in use fail with EEXIST, and the next serial is tried. Mode 0600
    // keeps the contents private until fchmod() sets the final mode, which the umask does not
    // alter.
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return DosErrorFromErrno(errno);
  }
  if (fd < 0) return 57;

  int failure = 0;
  // The data is synced before the rename, so that a crash does not leave the new name on unwritten
  // contents. The later steps keep the first failure rather than overwrite it.
  if (!WriteAll(fd, contents) || fsync(fd) != 0) failure = DosErrorFromErrno(errno);
  if (fchmod(fd, mode) != 0 && failure == 0) failure = DosErrorFromErrno(errno);
  if (close(fd) != 0 && failure == 0) failure = DosErrorFromErrno(errno);
  if (failure == 0 && rename(temporary.c_str(), path.c_str()) != 0) {
    failure = DosErrorFromErrno(errno);
  }
  // The old file is still untouched here, as the rename is the last step that can fail.
  if (failure != 0) unlink(temporary.c_str());
  return failure;
}

int AppendToFile(std::string_view dosPath, std::string_view contents) {
  WriteTarget target = TargetOfWrite(dosPath);
  if (target.path.empty()) return kRefusedLink;
  // The file checked is the file opened: no link is followed past the check, and the owner is
  // asked of the open file. O_NONBLOCK keeps a FIFO from holding the door in open().
  int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // Behind a link the target was seen to exist, so O_CREAT is left out: if it has vanished since,
  // the append fails instead of creating a file there.
  int fd = open(target.path.c_str(), target.throughLink ? flags : flags | O_CREAT, 0644);
  if (fd < 0) return errno == ELOOP ? kRefusedLink : DosErrorFromErrno(errno);
  struct stat info {};
  if (target.throughLink && (fstat(fd, &info) != 0 || info.st_uid != geteuid())) {
    close(fd);
    return kRefusedLink;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int failure = WriteAll(fd, contents) ? 0 : DosErrorFromErrno(errno);
  if (close(fd) != 0 && failure == 0) failure = DosErrorFromErrno(errno);
  return failure;
}

void DeleteFile(std::string_view dosPath) { unlink(ResolveDosPath(dosPath).c_str()); }

ExclusiveLock::ExclusiveLock(std::string_view dosPath, bool (*giveUp)()) {
  std::string path = ResolveDosPath(dosPath);
  descriptor_ = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor_ < 0) {
    error_ = DosErrorFromErrno(errno);
    return;
  }
  // A blocking flock() would be deaf to a hang-up until the lock is free, so the wait is a
  // series of tries, each after a short sleep that a hang-up signal also cuts short.
  constexpr auto kRetry = std::chrono::milliseconds(20);
  for (;;) {
    // Without giveUp the call simply blocks and does not report EWOULDBLOCK, so the null pointer
    // is not called below. With it, giveUp is asked only after a failed try, so a free lock is
    // taken at once.
    if (flock(descriptor_, giveUp ? LOCK_EX | LOCK_NB : LOCK_EX) == 0) return;
    int error = errno;
    if (error == EINTR) continue;
    if (error == EWOULDBLOCK && !giveUp()) {
      CurrentClock().Sleep(kRetry);
      continue;
    }
    // EWOULDBLOCK gets this far only when giveUp() said to stop; other errors are real failures of
    // flock().
    gaveUp_ = error == EWOULDBLOCK;
    error_ = gaveUp_ ? 57 : DosErrorFromErrno(error);
    close(descriptor_);
    descriptor_ = -1;
    return;
  }
}

ExclusiveLock::~ExclusiveLock() {
  // Closing the descriptor releases the lock; the lock file itself stays on disk.
  if (descriptor_ >= 0) close(descriptor_);
}

}  // namespace platform
