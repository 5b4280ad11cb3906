#include "platform/terminal_modes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

struct SavedModes {
  int fd = -1;
  dev_t device = 0;
  termios modes{};
};

// Standard input, standard output and a serial device: never more than three at once.
constexpr int kSlots = 4;
SavedModes saved[kSlots];

dev_t DeviceOf(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 ? status.st_rdev : 0;
}

void RestoreSlot(SavedModes& slot) {
  if (slot.fd < 0) return;
  tcsetattr(slot.fd, TCSANOW, &slot.modes);
  slot.fd = -1;
}

void RestoreAtExit() { RestoreAllTerminalModes(); }

}  // namespace

void RememberTerminalModes(int fd, const termios& modesToRestore) {
  static bool exitHandlerInstalled = false;
  if (!exitHandlerInstalled) exitHandlerInstalled = std::atexit(RestoreAtExit) == 0;
  dev_t device = DeviceOf(fd);
  for (SavedModes& slot : saved) {
    if (slot.fd >= 0 && slot.device == device) return;
  }
  for (SavedModes& slot : saved) {
    if (slot.fd < 0) {
      slot = {fd, device, modesToRestore};
      return;
    }
  }
}

void RestoreTerminalModes(int fd) {
  for (SavedModes& slot : saved) {
    if (slot.fd == fd) RestoreSlot(slot);
  }
}

void RestoreAllTerminalModes() {
  for (SavedModes& slot : saved) RestoreSlot(slot);
}

termios RawSessionModes(const termios& original) {
  termios raw = original;
  cfmakeraw(&raw);
  raw.c_iflag &= ~(IXOFF | IXANY);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace platform
