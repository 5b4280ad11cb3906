// The telnet decoder on any bytes: fed whole or split at a point chosen by the input, it gives
// the same data and the same answers, and every answer is one whole negotiation. Then the
// input is read as a script of data, negotiations, subnegotiations and other commands, put on
// the wire as a client would: exactly the data comes out, nothing from inside a command.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/telnet_protocol.h"

namespace {

using platform::TelnetProtocol;
using namespace platform::telnet;

struct Decoded {
  std::string data;
  std::string replies;
  bool operator==(const Decoded&) const = default;
};

Decoded Feed(std::string_view wire, size_t split) {
  TelnetProtocol protocol;
  protocol.Start();
  Decoded out;
  protocol.Receive(wire.substr(0, split), out.data, out.replies);
  protocol.Receive(wire.substr(split), out.data, out.replies);
  return out;
}

void CheckAnswers(const std::string& replies) {
  if (replies.size() % 3 != 0) std::abort();
  for (size_t at = 0; at < replies.size(); at += 3) {
    const auto verb = static_cast<uint8_t>(replies[at + 1]);
    if (static_cast<uint8_t>(replies[at]) != kIac || verb < kWill || verb > kDont) std::abort();
  }
}

// A client's rendering of data: 255 doubled, CR followed by NUL.
void PutData(std::string_view data, std::string& wire) {
  for (char c : data) {
    wire += c;
    if (static_cast<uint8_t>(c) == kIac) wire += c;
    if (c == '\r') wire += '\0';
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const size_t split = size ? bytes[0] % (size + 1) : 0;
  const Decoded whole = Feed(input, size);
  if (!(Feed(input, split) == whole)) std::abort();
  CheckAnswers(whole.replies);

  std::string wire, expected;
  for (size_t at = 0; at + 1 < size;) {
    const uint8_t token = bytes[at++];
    const uint8_t length = bytes[at++] % 16;
    const std::string_view part = input.substr(at, length);
    switch (token % 4) {
      case 0:
        PutData(part, wire);
        expected += part;
        at += part.size();
        break;
      case 1:
        wire += {static_cast<char>(kIac), static_cast<char>(kWill + token / 4 % 4),
                 static_cast<char>(length)};
        break;
      case 2:
        wire += {static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(token)};
        wire += TelnetProtocol::Escape(part);
        wire += {static_cast<char>(kIac), static_cast<char>(kSe)};
        at += part.size();
        break;
      case 3:
        wire += {static_cast<char>(kIac), static_cast<char>(kSe + 1 + token / 4 % 9)};
        break;
    }
  }
  const Decoded scripted = Feed(wire, split % (wire.size() + 1));
  if (scripted.data != expected) std::abort();
  CheckAnswers(scripted.replies);
  return 0;
}
