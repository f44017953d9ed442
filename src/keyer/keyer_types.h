// The keyer's tables and its port.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace kolvarn {

// Patterns for codes 34..90: '1' dot, '3' dash; empty = no Morse form.
struct MorseTable {
  std::array<std::string, 91> Pattern;
};

// Slots 1..15 (slot 15 derived from 5 and 2); at most 18 characters each.
struct CwMessages {
  std::array<std::string, 16> Slot;
};

struct KeyerPort {
  std::unique_ptr<KeyingLine> Line;  // null for NONE (or a port that did not open)
  uint8_t IdleValue = 0;
  uint8_t PttValue = 0;
  uint8_t KeyDownValue = 0;
};

}  // namespace kolvarn
