// Chooses and opens the sysop's terminal: the door's own terminal for a local session or a
// caller on a serial line, and for a caller on standard input and output the tty that the
// environment variable TAVOLI_CONSOLE names (without it the local screen lives in memory only).
#pragma once

#include <string>

// Returns false, with a message for the person at the terminal, when a local session has no
// usable terminal.
bool OpenSysopConsole(std::string& error);
