// Listening sockets on the loopback address, for tests and benchmarks that
// stand in for a rigctld.
#pragma once

namespace kolvarn {

// A listening socket on a free 127.0.0.1 port (its number in `port`), or -1.
int ListenOnLoopback(int& port);

}  // namespace kolvarn
