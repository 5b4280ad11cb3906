// Terminal modes that the kit changes for a session, kept so that they can be put back on every
// way out, from an atexit handler or a signal handler too (nothing here allocates or locks).
#pragma once

#include <termios.h>

namespace platform {

// Remembers the modes to put back on the terminal on fd. The first modes remembered for a
// terminal device win, so a session that re-opens its port keeps the modes from before it.
void RememberTerminalModes(int fd, const termios& modesToRestore);
// Puts back the remembered modes of the terminal on fd and forgets them.
void RestoreTerminalModes(int fd);
// Puts back every remembered mode (RestorePortModes).
void RestoreAllTerminalModes();
// The terminal settings for a session on the BBS's standard input and output: raw bytes both
// ways (no echo, no line editing, no signal keys, no CR or NL translation, no output processing:
// the door sends CR LF itself).
termios RawSessionModes(const termios& original);

}  // namespace platform
