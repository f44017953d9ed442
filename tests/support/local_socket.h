// Sockets on the loopback address, for tests and benchmarks: listening ones
// that stand in for a rigctld, and the client side of an HTTP exchange.
#pragma once

#include <string>
#include <string_view>

namespace kolvarn {

// A listening socket on a free 127.0.0.1 port (its number in `port`), or -1.
int ListenOnLoopback(int& port);

// A connection to 127.0.0.1:port, or -1.
int ConnectToLoopback(int port);
// Sends every byte (as far as the peer takes them).
void SendAll(int fd, std::string_view bytes);
// Everything the peer sends until it closes, or until timeout_ms is up.
std::string ReadUntilClosed(int fd, int timeout_ms);
// One request on a new connection and the whole answer ("(no connection)"
// when none could be made).
std::string HttpExchange(int port, std::string_view request, int timeout_ms = 3000);
// GET of path, the connection closed after the answer.
std::string HttpGet(int port, const std::string& path, int timeout_ms = 3000);

}  // namespace kolvarn
