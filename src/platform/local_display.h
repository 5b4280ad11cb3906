// The sysop's terminal of this process: the display that mirrors Screen() and reads the local
// keyboard, opened on a real terminal with ncurses. Without a terminal the screen lives in
// memory only, and ReadKey() gives nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/local_display_interface.h"

namespace platform {

// The display of this process; a detached one until OpenLocalDisplay succeeds.
LocalDisplay& Display();
// Replaces the display (tests); nullptr puts the detached one back.
void SetDisplay(LocalDisplay* display);

// Opens the terminal on the descriptors (a tty) as the local display. Returns false, with a
// message in error, when the terminal cannot be used (for example smaller than 80 x 25).
bool OpenLocalDisplay(int inputFd, int outputFd, std::string& error);
// Opens the terminal device at path (the sysop's console) as the local display, without
// waiting for a modem's carrier and not as the door's controlling terminal. A terminalType
// that is not empty replaces TERM first. Returns false, with the reason in error, when the
// device cannot be opened, is not a terminal, or cannot be used as the display.
bool OpenLocalDisplayOnDevice(const std::string& path, std::string_view terminalType,
                              std::string& error);
void CloseLocalDisplay();

// True when standard input and standard output are both terminals.
bool StandardStreamsAreTerminal();
// True when standard error is the same file as standard input or output: BBSes often hand a
// door one descriptor, the caller's connection, for all three.
bool StandardErrorIsCaller();

}  // namespace platform
