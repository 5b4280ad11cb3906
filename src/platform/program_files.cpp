#include "platform/program_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/dos_files.h"

namespace platform {

std::string ProgramDirectory() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return "";
  return program.parent_path().string();
}

std::vector<std::string> RegularFileNames(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    struct stat info {};
    std::string path = directory + "/" + entry->d_name;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string EntryNamedWithoutCase(const std::string& directory, const std::string& name) {
  std::string found;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return found;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

std::string MakeDirectories(const std::string& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return error.message();
  if (!std::filesystem::is_directory(directory, error)) return "it is not a directory";
  return "";
}

CopyOutcome CopyToNewFile(const std::string& from, const std::string& to, std::string& reason) {
  std::optional<std::string> contents = ReadWholeFile(from);
  if (!contents) {
    reason = "the shipped file " + from + " cannot be read";
    return CopyOutcome::kFailed;
  }
  int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return CopyOutcome::kAlreadyThere;
    reason = std::strerror(errno);
    return CopyOutcome::kFailed;
  }
  std::string_view rest = *contents;
  int failure = 0;
  while (!rest.empty() && failure == 0) {
    ssize_t written = write(fd, rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<size_t>(written));
    } else if (written == 0) {
      failure = ENOSPC;
    } else if (errno != EINTR) {
      failure = errno;
    }
  }
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    unlink(to.c_str());
    reason = std::strerror(failure);
    return CopyOutcome::kFailed;
  }
  return CopyOutcome::kCopied;
}

}  // namespace platform
