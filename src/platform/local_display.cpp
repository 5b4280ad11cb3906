#include "platform/local_display.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/curses_display.h"

namespace platform {

namespace {

// No terminal: the screen lives in memory only.
class DetachedDisplay final : public LocalDisplay {
 public:
  void Refresh() override {}
  std::string ReadKey() override { return {}; }
  int KeyboardFd() const override { return -1; }
  int TerminalOutputFd() const override { return -1; }
  void Suspend() override {}
  void Resume() override {}
  bool Attached() const override { return false; }
};

LocalDisplay& Detached() {
  static DetachedDisplay display;
  return display;
}

LocalDisplay* current = nullptr;

bool SameFile(int a, int b) {
  struct stat first {
  }, second{};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::unique_ptr<CursesDisplay>& Opened() {
  static std::unique_ptr<CursesDisplay> display;
  return display;
}

}  // namespace

LocalDisplay& Display() { return current != nullptr ? *current : Detached(); }

void SetDisplay(LocalDisplay* display) { current = display; }

bool OpenLocalDisplay(int inputFd, int outputFd, std::string& error) {
  CloseLocalDisplay();
  std::unique_ptr<CursesDisplay> display = CursesDisplay::Open(inputFd, outputFd, error);
  if (display == nullptr) return false;
  Opened() = std::move(display);
  SetDisplay(Opened().get());
  return true;
}

bool OpenLocalDisplayOnDevice(const std::string& path, std::string_view terminalType,
                              std::string& error) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (!terminalType.empty()) setenv("TERM", std::string(terminalType).c_str(), 1);
  bool opened = false;
  if (!isatty(fd)) {
    error = "it is not a terminal";
  } else {
    opened = OpenLocalDisplay(fd, fd, error);
  }
  close(fd);  // the display keeps copies of its own
  return opened;
}

void CloseLocalDisplay() {
  if (Opened() == nullptr) return;
  if (current == Opened().get()) current = nullptr;
  Opened().reset();
}

bool StandardStreamsAreTerminal() { return isatty(0) && isatty(1); }

bool StandardErrorIsCaller() { return SameFile(2, 0) || SameFile(2, 1); }

}  // namespace platform
