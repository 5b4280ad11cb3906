// Runs the sysop's command interpreter ($SHELL, else /bin/sh) on the local terminal and waits
// for it to end.
#pragma once

#include <string>

namespace platform {

// The shell gets the terminal on inputFd and outputFd as standard input, output and error, and
// that terminal as its controlling terminal where it can have it, so that job control and
// ^C work and nothing it opens as /dev/tty reaches the caller's connection. A caller who hangs
// up (SIGHUP, SIGTERM, or the connection's end) hangs up the shell too and ends the wait.
// Returns false, with the reason in error, when the shell could not be started.
bool RunShell(int inputFd, int outputFd, std::string& error);

}  // namespace platform
