// Readable views of the recorded keying line, for timing assertions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace kolvarn::testing {

struct LineValues {
  uint8_t idle = 0, ptt = 2, down = 3;  // serial port values
};

// From the first key-down write on: '=' per unit of key down, '.' per unit of
// key up with PTT on, "|" at PTT off; a stretch that is not a whole number of
// units is shown as "(<microseconds>)".
std::string KeyTrace(const FakePlatform& fake, uint64_t unit_us, LineValues v = {});

// Lengths in ms of every key-down stretch, in order.
std::vector<uint64_t> KeyDownMs(const FakePlatform& fake, LineValues v = {});

// Text decoded from the key-down stretches at one dot length: a gap of 3 units
// or more ends a character, 5 or more (or PTT off) also stands for a word gap (" ").
std::string DecodeMorse(const FakePlatform& fake, uint64_t unit_us, LineValues v = {});

}  // namespace kolvarn::testing
