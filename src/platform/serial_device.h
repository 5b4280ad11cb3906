// The caller on a serial device driven directly (no "/FD"): port n is the device named by the
// environment variable COMn, else /dev/ttySn-1. The line is raw, with RTS/CTS and XON/XOFF flow
// control as asked, DCD honoured (CLOCAL off) and the line speed, character size and parity
// left as the BBS set them. The carrier is the DCD line; a device that cannot report it (a pty
// standing in for a modem) loses its carrier when it hangs up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/connection.h"
#include "platform/descriptor_channel.h"

namespace platform {

// Bits of the kit's flow-control argument.
inline constexpr int16_t kFlowXonXoff = 1;
inline constexpr int16_t kFlowRtsCts = 2;

// The device path of port (1 = COM1).
std::string SerialDeviceName(int16_t port);

class SerialDevice : public Connection {
 public:
  // The opened and configured device, or nullptr when it cannot be opened or is no terminal.
  static std::unique_ptr<SerialDevice> Open(int16_t port, int16_t flowControl);
  ~SerialDevice() override;

  void Close() override;
  void FlushInput() override { channel_.Discard(); }
  bool InputReady() override;
  int16_t ReadByte() override { return channel_.ReadByte(); }
  bool Send(std::string_view text) override;
  bool CarrierLost() override;
  void SetDtr(bool on) override;
  int InputFd() const override { return channel_.InputFd(); }
  bool HasBufferedInput() const override { return channel_.HasBuffered(); }
  size_t TakeInput(char* into, size_t room) override { return channel_.Take(into, room); }

 private:
  explicit SerialDevice(int fd) : fd_(fd), channel_(fd, fd) {}
  // True when the device reports its DCD line and the line is off.
  bool CarrierDetectOff() const;

  int fd_;
  // Set once DTR was dropped: the carrier is expected to be gone and is no reason to stop.
  bool modemCommandMode_ = false;
  DescriptorChannel channel_;
};

}  // namespace platform
