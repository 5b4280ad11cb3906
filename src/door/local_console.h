// Chooses and opens the sysop's terminal. A local session uses the door's own terminal. In a
// session with a remote caller, the environment variable TAVOLI_CONSOLE, when set, names the tty
// device to use; without it a caller on a serial line leaves the door's own terminal (when it
// has one) as the console, and a caller on standard input and output leaves the local screen in
// memory only. A console that cannot be used is reported on standard error (unless that is the
// caller's connection) and the session goes on without it.
#pragma once

#include <string>

// Returns false, with a message for the person at the terminal, when a local session has no
// usable terminal.
bool OpenSysopConsole(std::string& error);
