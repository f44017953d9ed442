// Datagrams for the station's other tools (scoreboards, band decoders):
// each one goes to every destination kolvarn.cfg names. A realisation never
// waits: a datagram the network cannot take at once is dropped, as UDP would
// lose it anyway.
#pragma once

#include <string_view>

namespace kolvarn {

class Datagrams {
 public:
  virtual ~Datagrams() = default;
  virtual void Send(std::string_view payload) = 0;
};

}  // namespace kolvarn
