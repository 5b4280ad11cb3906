#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/run_time_fault.h"

namespace platform {
namespace {

// Another node holding the record gets about two seconds to let go of it.
constexpr int kLockAttempts = 40;
constexpr auto kLockRetryWait = std::chrono::milliseconds(50);

bool DirectoryExists(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct stat info {};
  return stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int16_t OpenError(const std::string& path, int error) {
  if (error == ENOENT) return DirectoryExists(path) ? kFileNotFound : kPathNotFound;
  return static_cast<int16_t>(DosErrorFromErrno(error));
}

// True once the range is this process's, or when the file system keeps no locks at all.
bool LockRange(int fd, short type, int64_t start, int64_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return true;
    CurrentClock().Sleep(kLockRetryWait);
  }
  return false;
}

// The number of bytes read, fewer than size at the end of the file; -1 on an error.
ssize_t ReadAt(int fd, int64_t offset, uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = pread(fd, data + done, size - done, offset + static_cast<int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

bool WriteAt(int fd, int64_t offset, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t put = pwrite(fd, data + done, size - done, offset + static_cast<int64_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

struct Target {
  const RecordWrite* write = nullptr;
  int fd = -1;
  bool created = false;
  int64_t offset = 0;
  int64_t oldSize = 0;
  std::vector<uint8_t> oldBytes;  // what lay at offset before, as far as the file reached
};

// The open and locked files of one write set. Closing them releases the locks; files that the
// set created go again unless every write went through.
class PreparedWrites {
 public:
  PreparedWrites() = default;
  PreparedWrites(const PreparedWrites&) = delete;
  PreparedWrites& operator=(const PreparedWrites&) = delete;
  ~PreparedWrites() {
    for (Target& target : targets_) {
      if (target.created && !complete_) unlink(target.write->path.c_str());
      close(target.fd);
    }
  }

  void Prepare(const RecordWrite& write) {
    Target& target = targets_.emplace_back();
    target.write = &write;
    target.fd = Open(write, target.created);
    struct stat info {};
    if (fstat(target.fd, &info) != 0) Fault(kDeviceIoError, write.checkpoint);
    // A file without any write permission carries DOS's read-only attribute, also for root.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      Fault(kPermissionDenied, write.checkpoint);
    }
    bool inPlace = write.placement == RecordWrite::kInPlace;
    int64_t length = static_cast<int64_t>(write.bytes.size());
    if (inPlace && write.offset < 0) Fault(kBadRecordNumber, write.checkpoint);
    if (!LockRange(target.fd, F_WRLCK, inPlace ? write.offset : 0, inPlace ? length : 0)) {
      Fault(kPermissionDenied, write.checkpoint);
    }
    if (fstat(target.fd, &info) != 0) Fault(kDeviceIoError, write.checkpoint);
    target.oldSize = info.st_size;
    if (inPlace) {
      if (info.st_size < write.offset + length) Fault(kBadRecordNumber, write.checkpoint);
      target.offset = write.offset;
    } else {
      target.offset = info.st_size / write.recordSize * write.recordSize;
    }
    target.oldBytes.resize(static_cast<size_t>(std::min(length, info.st_size - target.offset)));
    if (ReadAt(target.fd, target.offset, target.oldBytes.data(), target.oldBytes.size()) !=
        static_cast<ssize_t>(target.oldBytes.size())) {
      Fault(kDeviceIoError, write.checkpoint);
    }
  }

  void Commit() {
    for (size_t i = 0; i < targets_.size(); ++i) {
      const Target& target = targets_[i];
      const std::vector<uint8_t>& bytes = target.write->bytes;
      if (!WriteAt(target.fd, target.offset, bytes.data(), bytes.size()) ||
          fdatasync(target.fd) != 0) {
        int error = errno;
        for (size_t j = 0; j <= i; ++j) Restore(targets_[j]);
        Fault(static_cast<int16_t>(DosErrorFromErrno(error)), target.write->checkpoint);
      }
    }
    complete_ = true;
  }

 private:
  static int Open(const RecordWrite& write, bool& created) {
    const std::string& path = write.path;
    int fd = OpenRegularFile(path, O_RDWR);
    if (fd < 0 && errno == ENOENT && write.placement == RecordWrite::kAppendRecord &&
        DirectoryExists(path)) {
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      created = fd >= 0;
      if (fd < 0 && errno == EEXIST) fd = OpenRegularFile(path, O_RDWR);
    }
    if (fd < 0) Fault(OpenError(path, errno), write.checkpoint);
    return fd;
  }

  static void Restore(const Target& target) {
    WriteAt(target.fd, target.offset, target.oldBytes.data(), target.oldBytes.size());
    if (ftruncate(target.fd, target.oldSize) == 0) fdatasync(target.fd);
  }

  std::vector<Target> targets_;
  bool complete_ = false;
};

}  // namespace

std::vector<uint8_t> ReadRecordBytes(const std::string& path, int64_t offset, size_t size,
                                     int16_t checkpoint) {
  if (offset < 0) Fault(kBadRecordNumber, checkpoint);
  int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) Fault(OpenError(path, errno), checkpoint);
  std::vector<uint8_t> bytes(size);
  bool locked = LockRange(fd, F_RDLCK, offset, static_cast<int64_t>(size));
  ssize_t got = locked ? ReadAt(fd, offset, bytes.data(), size) : -1;
  int error = errno;
  close(fd);
  if (!locked) Fault(kPermissionDenied, checkpoint);
  if (got < 0) Fault(static_cast<int16_t>(DosErrorFromErrno(error)), checkpoint);
  if (static_cast<size_t>(got) < size) Fault(kInputPastEnd, checkpoint);
  return bytes;
}

void WriteRecords(const std::vector<RecordWrite>& writes) {
  PreparedWrites prepared;
  for (const RecordWrite& write : writes) prepared.Prepare(write);
  prepared.Commit();
}

}  // namespace platform
