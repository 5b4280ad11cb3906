#include "platform/local_display.h"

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

void CloseLocalDisplay() {
  if (Opened() == nullptr) return;
  if (current == Opened().get()) current = nullptr;
  Opened().reset();
}

}  // namespace platform
