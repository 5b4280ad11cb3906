/*
 * Tests write access and the supply of file descriptors by trying the real operations and undoing
 * them, and reports the process's limit, directory and user. The functions share no state. A
 * failed probe or open passes its errno to Problem, which tells a shortage of descriptors from
 * other causes.
 */
#include "platform/write_check.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos_files.h"

namespace platform {
namespace {

WriteProblem Problem(std::string what, int error) {
  return {what + ": " + std::strerror(error), error == EMFILE || error == ENFILE};
}

}  // namespace

std::optional<WriteProblem> CurrentDirectoryWriteProblem(std::span<const std::string_view> files) {
  char probe[] = ".tavoli-write-check-XXXXXX";
  int fd = mkstemp(probe);
  if (fd < 0) return Problem("a new file cannot be made there", errno);
  close(fd);
  unlink(probe);
  for (std::string_view file : files) {
    std::string path = ResolveDosPath(file);
    if (access(path.c_str(), F_OK) != 0) continue;
    // Without O_CREAT or O_TRUNC the contents stay as they are; O_NONBLOCK keeps a FIFO without a
    // reader from blocking the open.
    fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Problem(path + " cannot be written", errno);
    close(fd);
  }
  return std::nullopt;
}

bool CanOpenMoreFiles(int count) {
  std::vector<int> taken;
  while (static_cast<int>(taken.size()) < count) {
    // A copy of standard error takes up a descriptor without opening a file; when standard error
    // is closed, /dev/null serves instead.
    int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0 && errno == EBADF) fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) break;
    taken.push_back(fd);
  }
  bool enough = static_cast<int>(taken.size()) == count;
  for (int fd : taken) close(fd);
  return enough;
}

long OpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return LONG_MAX;
  return static_cast<long>(limit.rlim_cur);
}

std::string CurrentDirectoryPath() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) ? path : ".";
}

std::string EffectiveUserText() {
  uid_t uid = geteuid();
  // Null when the id has no entry in the user database; the number alone is then returned.
  const passwd* user = getpwuid(uid);
  std::string number = "uid " + std::to_string(uid);
  return user ? std::string(user->pw_name) + " (" + number + ")" : number;
}

}  // namespace platform
