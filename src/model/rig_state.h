// What the program remembers of the radio between two looks at it.
#pragma once

#include <cstdint>
#include <string>

namespace kolvarn {

struct RigState {
  uint32_t LastSerial = 0;  // serial of the last reading acted on
  // Contest band and mode of the radio's last reading that was followed: a new
  // reading moves the program only when these change, so the operator's own
  // band and mode keys stay in force while the radio stays put.
  // 0: none yet (start, after a fault); -1 band: outside the contest bands.
  int FollowedBand = 0;
  int FollowedMode = 0;
  bool FaultShown = false;  // the fault notice of this fault was given
  std::string KeyerFaultShown;  // the radio keyer's fault last told, empty when none
  std::string Status;       // what the status field shows; empty: nothing
  int StatusColour = 0;

  bool operator==(const RigState&) const = default;
};

}  // namespace kolvarn
