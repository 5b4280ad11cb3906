// Runs the sysop's command interpreter ($SHELL, else /bin/sh) on the local terminal and waits
// for it to end.
#pragma once

#include <string>

namespace platform {

// The shell gets inputFd as standard input and outputFd as standard output and error. Returns
// false, with the reason in error, when it could not be started.
bool RunShell(int inputFd, int outputFd, std::string& error);

}  // namespace platform
