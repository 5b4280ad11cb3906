// What the door asks of the sysop's terminal: mirror Screen() to it and read the local keyboard
// as the PC gives keys. The ncurses display is one; tests put in their own.
#pragma once

#include <string>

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
  // True when keys already read from the terminal wait for ReadKey(), which the descriptor
  // does not show.
  virtual bool KeyWaiting() const { return false; }
  // The descriptor the terminal is written through (the sysop's shell runs on it), or -1.
  virtual int TerminalOutputFd() const { return -1; }
  // Hands the terminal over (for the sysop's shell) and takes it back, repainting everything.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // True while there is a terminal behind the display; a terminal that hangs up or reaches
  // end of file detaches the display, and the session goes on without it.
  virtual bool Attached() const = 0;
};

}  // namespace platform
