// The sysop's terminal: mirrors Screen() to a real terminal with ncurses and reads the local
// keyboard as the PC gives keys. Without a terminal the screen lives in memory only, and
// ReadKey() gives nothing.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class LocalDisplay {
 public:
  virtual ~LocalDisplay() = default;
  // Sends what changed on Screen() since the last refresh.
  virtual void Refresh() = 0;
  // The next key without waiting (but for the few milliseconds after an ESC that tell the ESC
  // key from the start of a key's sequence): empty, one character (ENTER 13, backspace 8, ESC 27),
  // or a zero byte followed by the PC scan code for function, cursor, HOME, PgUp/PgDn, Ins/Del and
  // ALT keys.
  virtual std::string ReadKey() = 0;
  // A descriptor that becomes readable when a key waits, or -1.
  virtual int KeyboardFd() const = 0;
  // The descriptor the terminal is written through (the sysop's shell runs on it), or -1.
  virtual int TerminalOutputFd() const { return -1; }
  // Hands the terminal over (for the sysop's shell) and takes it back, repainting everything.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // True while there is a terminal behind the display; a terminal that hangs up or reaches
  // end of file detaches the display, and the session goes on without it.
  virtual bool Attached() const = 0;
};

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
