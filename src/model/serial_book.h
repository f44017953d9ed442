// The serial numbers this PC sends when they are shared by the station: the
// blocks it holds, the number of the QSO in progress, and what its journal
// shows. Under the per-PC rule the number is OperatingState's; only how far
// it has followed the earlier runs' numbers is kept here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/serial_counter.h"

namespace kolvarn {

struct SerialBlock {
  uint32_t first = 0;
  uint32_t last = 0;
  bool operator==(const SerialBlock&) const = default;
};

struct SerialSequence {
  // Numbers held and not yet reserved, lowest first; never overlapping.
  std::vector<SerialBlock> held;
  // The highest number the journal shows reserved or held: nothing at or
  // below it is ever taken again.
  uint32_t highest = 0;
  // The highest the station's counter was seen at, as the journal keeps it:
  // the counter is never trusted below it, whichever PC drew up to there.
  uint32_t seen = 0;
  bool requested = false;  // a block has been asked for and not yet granted
  uint32_t told = 0;       // the floor last given to the counter
  bool operator==(const SerialSequence&) const = default;
};

struct SerialBook {
  SerialRule rule = SerialRule::kPc;
  // The journal of reservations beside the log; empty until the log is known.
  std::string journal;
  std::string station;  // this PC's name in the station's events
  uint64_t last_event = 0;
  std::map<std::string, SerialSequence> sequences;
  // The number reserved for the QSO in progress, 0 when none yet, and the
  // sequence it was drawn from: the QSO is logged with exactly this number.
  uint32_t reserved = 0;
  std::string reserved_sequence;
  // Per-PC rule with a shared log: the highest number of this PC's earlier
  // runs that its own number has been moved past.
  uint32_t pc_followed = 0;
  bool operator==(const SerialBook&) const = default;
};

}  // namespace kolvarn
