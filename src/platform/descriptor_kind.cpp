/*
 * Classifies descriptors with fstat() and isatty(), and plugs closed standard descriptors while
 * remembering which they were: the filling step records them in closedAtStart, so the later query
 * answers false until that step has run.
 */
#include "platform/descriptor_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool closedAtStart[3] = {false, false, false};

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) >= 0; }

}  // namespace

std::string DescribeDescriptor(int fd) {
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return "nothing";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  if (S_ISFIFO(info.st_mode)) return "a pipe";
  // A terminal is a character device too, so isatty() has to be asked before the S_ISCHR test.
  if (isatty(fd)) {
    char name[256];
    if (ttyname_r(fd, name, sizeof name) == 0) return std::string("the terminal ") + name;
    return "a terminal";
  }
  if (S_ISCHR(info.st_mode)) return "a device";
  return "a file";
}

bool IsConnection(int fd) {
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return false;
  return S_ISSOCK(info.st_mode) || S_ISFIFO(info.st_mode) || isatty(fd);
}

void FillClosedStandardDescriptors() {
  // Ascending order matters: with 0 and 2 closed, 0 is filled first, so the next open() lands on
  // 2.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (IsOpen(fd)) continue;
    closedAtStart[fd] = true;
    // open gives the lowest free number, which is fd itself.
    int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) close(null);
  }
}

bool StandardDescriptorWasClosed(int fd) {
  return fd >= STDIN_FILENO && fd <= STDERR_FILENO && closedAtStart[fd];
}

}  // namespace platform
