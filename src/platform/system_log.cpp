#include "platform/system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace platform {

namespace {

constexpr int kUserErrorPriority = 8 + 3;  // facility user, severity error
constexpr size_t kMostMessageBytes = 2048;

// The traditional syslog form: <priority>Mmm dd hh:mm:ss tag[pid]: message.
std::string Datagram(std::string_view message) {
  char stamp[32] = "";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%b %e %T", &local);
  char head[96];
  std::snprintf(head, sizeof head, "<%d>%s tavoli[%d]: ", kUserErrorPriority, stamp,
                static_cast<int>(getpid()));
  std::string datagram = head;
  datagram.append(message.substr(0, kMostMessageBytes));
  return datagram;
}

bool SendOn(int type, const sockaddr_un& address, const std::string& datagram) {
  int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // A stream socket takes a zero byte as the end of the message.
  if (sent) {
    sent = send(fd, datagram.c_str(), datagram.size() + (type == SOCK_STREAM ? 1 : 0),
                MSG_NOSIGNAL) >= 0;
  }
  close(fd);
  return sent;
}

}  // namespace

const char* SystemLogSocket() {
  const char* path = std::getenv("TAVOLI_SYSLOG_SOCKET");
  return path != nullptr && *path != '\0' ? path : "/dev/log";
}

bool SendToSystemLog(std::string_view message) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const char* path = SystemLogSocket();
  if (std::strlen(path) >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path);
  std::string datagram = Datagram(message);
  return SendOn(SOCK_DGRAM, address, datagram) || SendOn(SOCK_STREAM, address, datagram);
}

}  // namespace platform
