// The caller on the standard input and output that the BBS handed over (a pipe, a socket or a
// pty): the "/FD" connection. A terminal is switched to raw mode for the session. Closing keeps
// the descriptors open (the idle refresh re-opens); dropping DTR hangs up: the descriptors are
// shut down and replaced by /dev/null, so that the BBS sees the caller gone.
#pragma once

#include "platform/connection.h"
#include "platform/descriptor_channel.h"

namespace platform {

class StdioConnection : public Connection {
 public:
  explicit StdioConnection(int inputFd = 0, int outputFd = 1);

  // True when inputFd is open for reading and outputFd for writing.
  static bool Usable(int inputFd = 0, int outputFd = 1);

  void Close() override;
  void FlushInput() override { channel_.Discard(); }
  bool InputReady() override;
  int16_t ReadByte() override { return channel_.ReadByte(); }
  bool Send(std::string_view text) override { return channel_.Send(text); }
  bool CarrierLost() override;
  void SetDtr(bool on) override;
  int InputFd() const override { return channel_.InputFd(); }
  bool HasBufferedInput() const override { return channel_.HasBuffered(); }
  size_t TakeInput(char* into, size_t room) override { return channel_.Take(into, room); }
  bool HangupWakesWait() const override { return true; }
  bool CarrierLostAfterWait(short waitEvents) override { return channel_.CarrierLost(waitEvents); }

 private:
  void HangUp();

  int inputFd_;
  int outputFd_;
  bool hungUp_ = false;
  DescriptorChannel channel_;
};

}  // namespace platform
