// A TCP connection that the door opens itself, for a BBS that listens on a port and waits for
// its door to connect (ENiGMA½'s socket doors).
#pragma once

#include <chrono>
#include <string>

namespace platform {

// Connects to host (a name or an address; IPv6 in brackets or bare) on port, giving up after
// timeout. The connected descriptor (closed on exec), or -1 with the reason in error.
int ConnectTcp(const std::string& host, const std::string& port, std::chrono::milliseconds timeout,
               std::string& error);

}  // namespace platform
