// What an open descriptor is, in words for a log: "a socket", "a pipe", "the terminal
// /dev/pts/3", "a file", or "nothing" for a descriptor that is not open.
#pragma once

#include <string>

namespace platform {

std::string DescribeDescriptor(int fd);

}  // namespace platform
