// What the broadcasts for other tools remember between two looks at the radio.
#pragma once

#include <cstdint>
#include <string>

namespace kolvarn {

struct BroadcastState {
  // The radio as last broadcast, and when (the Timer's clock, microseconds).
  bool RadioSent = false;
  uint64_t RadioSentUs = 0;
  uint64_t RadioFrequencyHz = 0;
  std::string RadioMode;
  bool RadioRunning = false;
};

}  // namespace kolvarn
