#include "platform/telnet_connection.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace platform {

bool IsTcpSocket(int fd) {
  int type = 0;
  socklen_t length = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
    return false;
  }
  sockaddr_storage address{};
  length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
  return address.ss_family == AF_INET || address.ss_family == AF_INET6;
}

bool IsOpenSocket(int fd) {
  struct stat status {};
  return fd >= 0 && fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

TelnetConnection::TelnetConnection(std::unique_ptr<Connection> inner, TelnetProtocol& protocol,
                                   bool negotiate)
    : LayeredConnection(std::move(inner)), protocol_(protocol) {
  if (negotiate && !protocol_.Started()) Inner().Send(protocol_.Start());
}

bool TelnetConnection::Send(std::string_view text) {
  if (text.find(static_cast<char>(telnet::kIac)) == std::string_view::npos) {
    return Inner().Send(text);
  }
  return Inner().Send(TelnetProtocol::Escape(text));
}

void TelnetConnection::Decode(std::string_view received, std::string& out) {
  protocol_.Receive(received, out, replies_);
  if (replies_.empty()) return;
  Inner().Send(replies_);
  replies_.clear();
}

}  // namespace platform
