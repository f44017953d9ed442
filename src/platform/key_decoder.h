// Terminal input bytes to PC key codes. What xterm, VTE, konsole, kitty, tmux
// and the Linux console send for a key (plain bytes, UTF-8 letters, ESC-prefixed
// Alt keys, CSI and SS3 sequences with xterm modifiers, modifyOtherKeys and
// CSI-u forms) becomes the character code, or 0 and the scan code, that a PC
// keyboard would have delivered. Sequences without a PC meaning are swallowed
// whole, so nothing reaches the program as stray characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/codepage.h"

namespace kolvarn {

struct DecodedKey {
  size_t consumed = 0;      // bytes used from the front of the input
  bool incomplete = false;  // the input may be the start of a longer sequence
  uint8_t count = 0;        // 0 (swallowed), 1 (a character) or 2 (0 and a scan code)
  std::array<uint8_t, 2> codes{};
};

// Decodes the first key of `input`. With `more_may_follow`, an input that could
// still grow into a longer sequence (a lone ESC, half a CSI sequence or UTF-8
// letter) gives `incomplete` and consumes nothing: the caller waits a few
// milliseconds and tries again, then calls with more_may_follow = false, which
// makes a lone ESC the Esc key and drops a truncated sequence.
DecodedKey DecodeKey(std::string_view input, CodePage page, bool more_may_follow);

// Decodes all of `input` as one burst (nothing more follows) into PC codes.
std::vector<uint8_t> DecodeKeys(std::string_view input, CodePage page);

}  // namespace kolvarn
