#include "platform/descriptor_kind.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string DescribeDescriptor(int fd) {
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return "nothing";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  if (S_ISFIFO(info.st_mode)) return "a pipe";
  if (isatty(fd)) {
    char name[256];
    if (ttyname_r(fd, name, sizeof name) == 0) return std::string("the terminal ") + name;
    return "a terminal";
  }
  if (S_ISCHR(info.st_mode)) return "a device";
  return "a file";
}

}  // namespace platform
