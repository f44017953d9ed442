// CW through the radio's own keyer: the expanded message goes to the radio
// whole (Hamlib's send_morse) at the operator's speed, and the radio times the
// elements. kolvarn stays "sending" for as long as the radio takes at that
// speed, serving the keys typed meanwhile as it does while it keys itself,
// and Esc stops the radio's keyer at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keyer/transmitter.h"
#include "model/program.h"

namespace kolvarn {

// The words per minute the speed step's label shows ("22" WpM): what the
// operator chose, and what the radio is set to.
int WpmOfStep(int step);

// How long a radio keyer takes for `text` at `wpm` (PARIS timing: a dot is
// 1200 / wpm ms; three dots between characters, seven between words).
uint64_t RadioKeyingUs(std::string_view text, int wpm, const MorseTable& morse);

// The text the radio is given: the stored text with the own call, the sent
// number (its digits cut as set) and the call field as it stands now in place
// of their marks; the speed marks and characters without a Morse form dropped.
std::string RadioCwText(const Program& p, const ExpandedMessage& message);

class RigCwKeyer final : public Transmitter {
 public:
  void Open(Program& p) const override;
  void Send(Program& p, const ExpandedMessage& message) const override;
  void Close(Program& p, bool stay_on_air) const override;
  void Silence(Program& p) const override;
};

// A character of the keyboard sender through the radio, waited out as the
// radio sends it.
void SendKeyboardCharacterThroughRadio(Program& p, uint8_t ch);

}  // namespace kolvarn
