#include "platform/utf8_connection.h"

namespace platform {

// What was received is forgotten, so a character it left unfinished is forgotten too.
void Utf8Connection::Close() {
  LayeredConnection::Close();
  decoder_.Reset();
}

void Utf8Connection::FlushInput() {
  LayeredConnection::FlushInput();
  decoder_.Reset();
}

bool Utf8Connection::Send(std::string_view text) {
  if (text.empty()) return Inner().Send(text);
  if (!buffer_) buffer_ = std::make_unique<char[]>(Utf8Room(kPiece));
  for (size_t at = 0; at < text.size(); at += kPiece) {
    const size_t size = Cp437StreamToUtf8(text.substr(at, kPiece), buffer_.get());
    if (!Inner().Send({buffer_.get(), size})) return false;
  }
  return true;
}

void Utf8Connection::Decode(std::string_view received, std::string& out) {
  decoder_.Feed(received, out);
}

}  // namespace platform
