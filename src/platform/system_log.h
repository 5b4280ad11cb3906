// The system log (syslog, or journald through its syslog socket), where a line goes that the
// door could not write to its own log file.
#pragma once

#include <string_view>

namespace platform {

// The socket the system log listens on: /dev/log, or the path in TAVOLI_SYSLOG_SOCKET (a
// system log that listens elsewhere, and the tests' own listener).
const char* SystemLogSocket();

// Sends one message at error priority, from the program "tavoli" with its process id. Returns
// false when no system log takes it.
bool SendToSystemLog(std::string_view message);

}  // namespace platform
