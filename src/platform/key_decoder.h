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
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"

namespace kolvarn {

// How the terminal reports the keys the decoder cannot tell apart by bytes alone.
struct DecodeOptions {
  CodePage page = CodePage::k437;
  // Alt sets the key's 8th bit (xterm's default without metaSendsEscape): a
  // Latin-1 letter the code page lacks is then Alt with that key less 0x80.
  bool eight_bit_alt = false;
  // ESC followed by a key is Alt+key. Off once the terminal reports Alt in its
  // own sequences, so an Esc and the keys after it arriving together stay apart.
  bool escape_alt = true;
};

// Answers of the terminal to the queries sent at start, not keys.
enum class TerminalReport : uint8_t {
  kNone,
  kKeyboardFlags,      // CSI ? flags u: the CSI-u (kitty) keyboard protocol is on
  kModifyOtherKeys,    // CSI > 4 ; level m: xterm's modifyOtherKeys level
  kDeviceAttributes,   // CSI ? ... c: the answer every terminal gives, sent last
};

struct DecodedKey {
  size_t consumed = 0;      // bytes used from the front of the input
  bool incomplete = false;  // the input may be the start of a longer sequence
  uint8_t count = 0;        // 0 (swallowed), 1 (a character) or 2 (0 and a scan code)
  std::array<uint8_t, 2> codes{};
  TerminalReport report = TerminalReport::kNone;
  long report_value = 0;    // the flags or the level of the report
};

// Decodes the first key of `input`. With `more_may_follow`, an input that could
// still grow into a longer sequence (a lone ESC, half a CSI sequence or UTF-8
// letter) gives `incomplete` and consumes nothing: the caller waits a few
// milliseconds and tries again, then calls with more_may_follow = false, which
// makes a lone ESC the Esc key and drops a truncated sequence.
DecodedKey DecodeKey(std::string_view input, const DecodeOptions& options, bool more_may_follow);
inline DecodedKey DecodeKey(std::string_view input, CodePage page, bool more_may_follow) {
  return DecodeKey(input, DecodeOptions{page}, more_may_follow);
}

// Decodes all of `input` as one burst (nothing more follows) into PC codes.
std::vector<uint8_t> DecodeKeys(std::string_view input, const DecodeOptions& options);
inline std::vector<uint8_t> DecodeKeys(std::string_view input, CodePage page) {
  return DecodeKeys(input, DecodeOptions{page});
}

// Keys from input that arrives in pieces, each with its arrival time. A
// sequence left incomplete (a lone ESC, half a CSI sequence) waits for the
// next piece for at most kEscWindowUs measured from its own arrival; a piece
// that comes later than that does not join it. So Esc and a letter typed
// apart stay Esc and a letter however late the pieces are handed in.
class TimedKeyDecoder {
 public:
  static constexpr uint64_t kEscWindowUs = 10'000;

  explicit TimedKeyDecoder(DecodeOptions options = {}) : options_(options) {}
  DecodeOptions& options() { return options_; }

  // Takes the bytes of one read made at at_us; appends the keys and reports
  // now complete to out (consumed is meaningless there).
  void Feed(std::string_view bytes, uint64_t at_us, std::vector<DecodedKey>& out);
  // Settles what waits, when now_us is at or past DeadlineUs().
  void Expire(uint64_t now_us, std::vector<DecodedKey>& out);
  // When the waiting bytes are settled; 0 when nothing waits.
  uint64_t DeadlineUs() const { return pending_.empty() ? 0 : pending_since_us_ + kEscWindowUs; }

 private:
  void Decode(bool final, std::vector<DecodedKey>& out);

  DecodeOptions options_;
  std::string pending_;
  uint64_t pending_since_us_ = 0;
};

}  // namespace kolvarn
