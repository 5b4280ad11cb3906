// The caller's connection for a terminal that speaks UTF-8: the door's code-page-437 text goes
// out as UTF-8, and the UTF-8 the caller types arrives as code page 437. It stands inside the
// telnet layer when there is one: text, then UTF-8, then the doubling of 255, then the wire.
#pragma once

#include <memory>
#include <string>

#include "platform/layered_connection.h"
#include "platform/utf8_text.h"

namespace platform {

class Utf8Connection : public LayeredConnection {
 public:
  explicit Utf8Connection(std::unique_ptr<Connection> inner)
      : LayeredConnection(std::move(inner)) {}

  void Close() override;
  void FlushInput() override;
  // Goes out a piece at a time through a buffer of its own, without a copy of the whole text:
  // pieces large enough that a block costs the wire few writes.
  bool Send(std::string_view text) override;

 protected:
  void Decode(std::string_view received, std::string& out) override;
  std::string Encode(std::string_view text) override { return Cp437StreamToUtf8(text); }

 private:
  static constexpr size_t kPiece = 64 * 1024;

  Utf8ToCp437Decoder decoder_;
  std::unique_ptr<char[]> buffer_;  // Utf8Room(kPiece) bytes, taken at the first send
};

}  // namespace platform
