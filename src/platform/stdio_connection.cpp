#include "platform/stdio_connection.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/descriptor_kind.h"
#include "platform/terminal_modes.h"

namespace platform {
namespace {

void MakeRaw(int fd) {
  termios original{};
  if (tcgetattr(fd, &original) != 0) return;
  RememberTerminalModes(fd, original);
  termios raw = RawSessionModes(original);
  tcsetattr(fd, TCSANOW, &raw);
}

bool SameFile(int first, int second) {
  struct stat a {
  }, b{};
  return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

bool OpenFor(int fd, int wanted) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  int mode = flags & O_ACCMODE;
  return mode == O_RDWR || mode == wanted;
}

}  // namespace

StdioConnection::StdioConnection(int inputFd, int outputFd)
    : inputFd_(inputFd), outputFd_(outputFd), channel_(inputFd, outputFd) {
  MakeRaw(inputFd_);
  if (!SameFile(inputFd_, outputFd_)) MakeRaw(outputFd_);
}

// A standard descriptor that was closed when the door started holds /dev/null, which is no
// caller.
bool StdioConnection::Usable(int inputFd, int outputFd) {
  if (StandardDescriptorWasClosed(inputFd) || StandardDescriptorWasClosed(outputFd)) return false;
  return OpenFor(inputFd, O_RDONLY) && OpenFor(outputFd, O_WRONLY);
}

// The terminal stays in raw mode until the session ends (RestorePortModes): between a close and
// the re-open of the idle refresh a cooked terminal would echo the caller's keys, turn ENTER
// into a line feed and make ^C kill the door.
void StdioConnection::Close() { channel_.Forget(); }

bool StdioConnection::InputReady() {
  channel_.Fill();
  return channel_.HasBuffered();
}

bool StdioConnection::CarrierLost() { return channel_.CarrierLost(); }

void StdioConnection::SetDtr(bool on) {
  if (!on) HangUp();
}

void StdioConnection::HangUp() {
  if (hungUp_) return;
  hungUp_ = true;
  RestoreTerminalModes(inputFd_);
  RestoreTerminalModes(outputFd_);
  shutdown(inputFd_, SHUT_RDWR);
  shutdown(outputFd_, SHUT_RDWR);
  int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nullFd >= 0) {
    bool errorIsCaller = inputFd_ != STDERR_FILENO && outputFd_ != STDERR_FILENO &&
                         (SameFile(STDERR_FILENO, inputFd_) || SameFile(STDERR_FILENO, outputFd_));
    if (errorIsCaller) dup2(nullFd, STDERR_FILENO);
    dup2(nullFd, inputFd_);
    dup2(nullFd, outputFd_);
    close(nullFd);
  }
  channel_.MarkGone();
}

}  // namespace platform
