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

void Utf8Connection::Decode(uint8_t byte, std::string& out) {
  const char c = static_cast<char>(byte);
  decoder_.Feed({&c, 1}, out);
}

}  // namespace platform
