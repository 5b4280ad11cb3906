#include "platform/serial_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/terminal_modes.h"

namespace platform {
namespace {

// Raw bytes both ways; speed, character size, parity and stop bits stay as they are.
termios RawLineModes(const termios& original, int16_t flowControl) {
  termios raw = original;
  raw.c_iflag &=
      ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CREAD;
  raw.c_cflag &= ~(CLOCAL | HUPCL | CRTSCTS);
  if (flowControl & kFlowXonXoff) raw.c_iflag |= IXON | IXOFF;
  if (flowControl & kFlowRtsCts) raw.c_cflag |= CRTSCTS;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

std::string SerialDeviceName(int16_t port) {
  std::string variable = "COM" + std::to_string(port);
  const char* named = std::getenv(variable.c_str());
  if (named && *named) return named;
  return "/dev/ttyS" + std::to_string(port - 1);
}

std::unique_ptr<SerialDevice> SerialDevice::Open(int16_t port, int16_t flowControl) {
  if (port < 1) return nullptr;
  // Without O_NONBLOCK the open would wait for a carrier.
  int fd = open(SerialDeviceName(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios original{};
  if (tcgetattr(fd, &original) != 0) {
    close(fd);
    return nullptr;
  }
  termios raw = RawLineModes(original, flowControl);
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    close(fd);
    return nullptr;
  }
  // Put back without HUPCL: closing the device (the idle refresh, the end of the door) must not
  // drop DTR and hang up the caller.
  termios restore = original;
  restore.c_cflag &= ~HUPCL;
  RememberTerminalModes(fd, restore);
  return std::unique_ptr<SerialDevice>(new SerialDevice(fd));
}

SerialDevice::~SerialDevice() { Close(); }

void SerialDevice::Close() {
  if (fd_ < 0) return;
  // Output for a caller who is gone would only hold up the close.
  if (CarrierLost()) tcflush(fd_, TCIOFLUSH);
  RestoreTerminalModes(fd_);
  close(fd_);
  fd_ = -1;
  channel_.Forget();
  channel_.MarkGone();
}

bool SerialDevice::CarrierDetectOff() const {
  int lines = 0;
  if (fd_ < 0 || ioctl(fd_, TIOCMGET, &lines) != 0) return false;
  return !(lines & TIOCM_CAR);
}

bool SerialDevice::InputReady() {
  channel_.Fill();
  return channel_.HasBuffered();
}

bool SerialDevice::Send(std::string_view text) {
  if (modemCommandMode_) return channel_.Send(text);
  return channel_.Send(text, [this] { return CarrierDetectOff(); });
}

bool SerialDevice::CarrierLost() { return fd_ < 0 || channel_.CarrierLost() || CarrierDetectOff(); }

// Dropping DTR hangs up the modem, and its carrier goes with it. The line then ignores the
// modem's control lines, so that the kernel does not hang up the device and the modem can still
// be sent its commands ("ATH1") once DTR is back.
void SerialDevice::SetDtr(bool on) {
  if (fd_ < 0) return;
  if (!on && !modemCommandMode_) {
    termios modes{};
    if (tcgetattr(fd_, &modes) == 0) {
      modes.c_cflag |= CLOCAL;
      tcsetattr(fd_, TCSANOW, &modes);
    }
    modemCommandMode_ = true;
  }
  int line = TIOCM_DTR;
  ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace platform
