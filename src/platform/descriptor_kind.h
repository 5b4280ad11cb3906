// What an open descriptor is, in words for a log: "a socket", "a pipe", "the terminal
// /dev/pts/3", "a file", or "nothing" for a descriptor that is not open.
#pragma once

#include <string>

namespace platform {

std::string DescribeDescriptor(int fd);

inline constexpr int kStandardInput = 0;
// True when fd can carry a caller: a terminal, a pipe or a socket. A device that is no
// terminal (/dev/null), a file and a closed descriptor cannot.
bool IsConnection(int fd);

// Opens /dev/null on each of standard input, output and error that is closed, so that no file
// the door opens later takes its number; called first thing. StandardDescriptorWasClosed tells
// whether fd was one of them (false for any other descriptor).
void FillClosedStandardDescriptors();
bool StandardDescriptorWasClosed(int fd);

}  // namespace platform
