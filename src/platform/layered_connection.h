// A connection that stands on another and recodes what passes through it: what the door sends
// is encoded before it goes on, what arrives is decoded in the pieces the inner connection
// hands over. Input-ready and the buffered-input test answer for decoded bytes only, so that
// received bytes which decode to nothing (protocol commands, half a character) neither look
// like a key nor keep an input loop from waiting. Carrier, DTR and the input descriptor are the
// inner connection's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/connection.h"

namespace platform {

class LayeredConnection : public Connection {
 public:
  explicit LayeredConnection(std::unique_ptr<Connection> inner) : inner_(std::move(inner)) {}

  void Close() override;
  // Forgets what was decoded and decodes (and drops) what the inner connection holds now, so
  // that the decoder's state stays in step with the stream.
  void FlushInput() override;
  bool InputReady() override;
  int16_t ReadByte() override;
  bool Send(std::string_view text) override { return inner_->Send(Encode(text)); }
  bool CarrierLost() override { return inner_->CarrierLost(); }
  void SetDtr(bool on) override { inner_->SetDtr(on); }
  int InputFd() const override { return inner_->InputFd(); }
  bool HangupWakesWait() const override { return inner_->HangupWakesWait(); }
  bool CarrierLostAfterWait(short waitEvents) override {
    return inner_->CarrierLostAfterWait(waitEvents);
  }
  // True while decoded bytes wait, or received bytes still wait to be decoded.
  bool HasBufferedInput() const override;
  size_t TakeInput(char* into, size_t room) override;

 protected:
  Connection& Inner() { return *inner_; }
  // Appends what the received bytes complete to out.
  virtual void Decode(std::string_view received, std::string& out) = 0;
  virtual std::string Encode(std::string_view text) = 0;

 private:
  // At most this many received bytes are decoded per call, so that a flood of bytes that
  // decode to nothing cannot keep the door in one call.
  static constexpr size_t kDecodeBudget = 4096;
  static constexpr size_t kFlushLimit = 256 * 1024;

  // Decodes received bytes, a piece at a time, until decoded bytes wait, the inner connection
  // has nothing more, or the budget is spent.
  void DecodeSome(size_t budget);

  std::unique_ptr<Connection> inner_;
  std::string decoded_;
  size_t next_ = 0;
};

}  // namespace platform
