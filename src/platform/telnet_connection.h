// The caller's connection as a telnet session: what arrives goes through the telnet decoder
// (its answers to the client's negotiation are sent at once), what the door sends has every
// byte 255 doubled. The protocol's state belongs to the session, not to one opening of the
// port, so it is passed in and outlives the connection: a re-open keeps the negotiated options
// and the window size, and the opening negotiation goes out only the first time.
#pragma once

#include <memory>
#include <string>

#include "platform/layered_connection.h"
#include "platform/telnet_protocol.h"

namespace platform {

// True when fd is a TCP socket (IPv4 or IPv6): a caller there speaks telnet.
bool IsTcpSocket(int fd);
// True when fd is an open socket of any kind.
bool IsOpenSocket(int fd);

class TelnetConnection : public LayeredConnection {
 public:
  // Sends the opening negotiation unless the protocol has started already, or unless negotiate
  // is false (the BBS that handed the connection over has negotiated with the client itself):
  // then the door only answers what the client asks.
  TelnetConnection(std::unique_ptr<Connection> inner, TelnetProtocol& protocol,
                   bool negotiate = true);

  // A text without a byte 255 goes on as it stands, without a copy.
  bool Send(std::string_view text) override;

 protected:
  void Decode(std::string_view received, std::string& out) override;
  std::string Encode(std::string_view text) override { return TelnetProtocol::Escape(text); }

 private:
  TelnetProtocol& protocol_;
  std::string replies_;
};

}  // namespace platform
