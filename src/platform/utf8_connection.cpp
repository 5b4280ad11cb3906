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

void Utf8Connection::Decode(std::string_view received, std::string& out) {
  decoder_.Feed(received, out);
}

}  // namespace platform
